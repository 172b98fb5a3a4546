# The bundled example site, built the way the README's first set-up command
# builds it: vorn --source example. Its publish folder becomes out/.
cp -r "$CASE/../../../example" example
rm -rf example/public
"$VORN" --source example
status=$?
mv example/public out
exit $status
