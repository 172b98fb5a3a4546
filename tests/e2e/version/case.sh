# The build date is the binary's own modification time when the build set none.
line=$("$VORN" version)
status=$?
echo "$line"
want="Vorn Static Site Generator v0.15 BuildDate: $(date -u -r "$VORN" +%Y-%m-%dT%H:%M:%SZ)"
if [ "$line" = "$want" ]; then echo "build date: the binary's modification time"; else echo "want: $want"; fi
exit $status
