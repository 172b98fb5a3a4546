mkdir -p out/man
cd out
"$VORN" gen man
echo "status $?"
for page in man/*.1; do
    groff -man -ww -z "$page" 2>&1 | sed "s|^|$page: |"
done
echo "== man -l man/vorn-server.1"
MANWIDTH=80 MANPAGER=cat man -l man/vorn-server.1 | col -b
echo "== man -l man/vorn-gen.1"
MANWIDTH=80 MANPAGER=cat man -l man/vorn-gen.1 | col -b
cd ..

echo "== without a man folder"
mkdir empty
cd empty
"$VORN" gen man
echo "status $?"
