mkdir -p out themes/alpha themes/beta sub
touch config.toml notes.txt data.json
"$VORN" gen autocomplete --completionfile=out/vorn.sh
echo "status $?"
bash -n out/vorn.sh && echo "bash -n: syntax ok"

echo "== plain bash"
bash --norc --noprofile "$CASE/complete.sh" out/vorn.sh
library=/usr/share/bash-completion/bash_completion
if [ -f "$library" ]; then
    echo "== with the bash-completion library"
    bash --norc --noprofile "$CASE/complete.sh" out/vorn.sh "$library"
else
    echo "missing $library" >&2
fi

echo "== a planted symbolic link is not written through"
echo keep > victim
ln -s "$PWD/victim" planted.sh
"$VORN" gen autocomplete --completionfile=planted.sh
echo "status $?"
cat victim
