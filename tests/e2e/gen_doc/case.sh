"$VORN" gen doc --dir=out
echo "status $?"

echo "== a planted symbolic link is not written through"
mkdir docs
echo keep > victim
ln -s "$PWD/victim" docs/vorn.md
"$VORN" gen doc --dir=docs/
echo "status $?"
cat victim
ls docs | wc -l

echo "== a missing parent folder"
"$VORN" gen doc --dir=no/such
echo "status $?"

echo "== an empty --dir is refused"
"$VORN" gen doc --dir ""
echo "status $?"
"$VORN" gen doc --dir=
echo "status $?"

echo "== a FIFO planted at a page's name does not hang the run"
mkdir fifo
mkfifo fifo/vorn.md
"$VORN" gen doc --dir=fifo
echo "status $?"
mkdir man
mkfifo man/vorn.1
"$VORN" gen man
echo "status $?"
mkfifo vorn.sh
"$VORN" gen autocomplete --completionfile=vorn.sh
echo "status $?"
rm -rf fifo man vorn.sh
