# list drafts and list future print the source paths of the pages they
# read; each switches on only its own setting, so future drafts show only
# with the other flag. A site without drafts lists nothing.
cp -r "$CASE/site" site && cp -r "$CASE/nodrafts" nodrafts
cd site
for args in "list drafts" "list future" "list drafts -F" "list future -D"; do
  echo "== $args"
  "$VORN" $args
  echo "status $?"
done
cd ../nodrafts
echo "== list drafts, no drafts"
"$VORN" list drafts
echo "status $?"
