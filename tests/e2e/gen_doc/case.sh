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
