# Start-up failures: what ends the run and what does not.
mkdir empty && cd empty
echo "== no config file: defaults, two ERROR lines"
"$VORN" config | head -3
echo "== unparsable config"
echo '{"title": ' > config.json
"$VORN" config | head -1
rm config.json
echo "== missing theme folder"
"$VORN" config --theme missing; echo "status $?"
echo "== theme version as text"
cp -r "$CASE/site/themes" themes
"$VORN" config --theme old | grep "Current theme"
echo "== default cache folder that is a symbolic link"
rm -rf "$TMPDIR/vorn_cache"; ln -s /tmp "$TMPDIR/vorn_cache"
"$VORN" config; echo "status $?"
rm "$TMPDIR/vorn_cache"
echo "== log file that cannot be opened"
"$VORN" config --logFile /nonexistent/folder/vorn.log; echo "status $?"
echo "== log to a named file"
"$VORN" config --logFile vorn.log --theme old > /dev/null; echo "status $?"
cat vorn.log
echo "== --log: a new temporary log file"
"$VORN" config --log > /dev/null; echo "status $?"
ls "$TMPDIR" | grep -c '^vorn[0-9]'
echo "== default cache folder made private"
stat -c '%a' "$TMPDIR/vorn_cache"
echo "== a config file that is a FIFO or a link to a device is refused at once"
mkfifo fifo.toml
"$VORN" config --config fifo.toml | head -1; echo "status $?"
ln -s /dev/zero zero.toml
"$VORN" config --config zero.toml | head -1; echo "status $?"
rm fifo.toml zero.toml
