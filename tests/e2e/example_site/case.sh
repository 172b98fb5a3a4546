# The bundled example site, built the way the README's first set-up command
# builds it (vorn --source example); its publish folder becomes out/. The
# summary ends in "in N ms".
cp -r "$CASE/../../../example" example
rm -rf example/public
"$VORN" --source example | sed -E 's/^in [0-9]+ ms$/in <N> ms/'
status=${PIPESTATUS[0]}
mv example/public out
exit "$status"
