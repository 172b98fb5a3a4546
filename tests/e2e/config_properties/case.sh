# vorn config on fixture sites with the three properties extensions.
for ext in properties props prop; do
  echo "== $ext"
  cp -r "$CASE/sites/$ext" "$ext" && (cd "$ext" && "$VORN" config) || echo "status $?"
done
