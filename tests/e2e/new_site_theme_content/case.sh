# new site, new theme and new content, with the files they leave compared.
# The licence year and the sub-second part of time values are replaced by
# marks after checking them, as the runner does for whole dates.
mkdir out && cd out
echo "== new site in the three formats"
"$VORN" new site toml; echo "status $?"
"$VORN" new site yml -f yml > /dev/null; echo "status $?"
"$VORN" new site js -f js > /dev/null; echo "status $?"
"$VORN" new site other -f xml > /dev/null; echo "status $?"
ls yml js other
echo "== new site: refusals"
"$VORN" new site 2>&1 | tail -1
echo x > afile; "$VORN" new site afile 2>&1 | tail -1
mkdir busy && echo x > busy/notes.txt
"$VORN" new site busy 2>&1 | tail -1
mkdir -p forced/content && echo x > forced/notes.txt
"$VORN" new site forced --force 2>&1 | tail -1
echo x > forcedok.txt; mkdir forcedok && mv forcedok.txt forcedok/
"$VORN" new site forcedok --force; echo "status $?"
echo "== new site: an empty folder needs no force"
mkdir empty && "$VORN" new site empty > /dev/null; echo "status $?"
echo "== new theme"
cd toml
"$VORN" new theme my-fine-theme; echo "status $?"
"$VORN" new theme my_theme > /dev/null; echo "status $?"
"$VORN" new theme my_theme; echo "status $?"
"$VORN" new theme; echo "status $?"
grep -c "(c) $(date +%Y) YOUR_NAME_HERE" themes/my-fine-theme/LICENSE.md
sed -i "s/(c) $(date +%Y) /(c) <YEAR> /" themes/*/LICENSE.md
echo "== new content"
mkdir -p archetypes && printf '+++\ntags = ["x"]\nDate = 2001-01-01\n+++\nPost body\n' > archetypes/post.md
"$VORN" new post/my-first-post.md; echo "status $?"
"$VORN" new content/post/second.md -f yaml; echo "status $?"
"$VORN" new about.md; echo "status $?"
"$VORN" new notes/n.md -k post -f json; echo "status $?"
"$VORN" new post/my-first-post.md; echo "status $?"
printf 'no front matter\n' > archetypes/bare.md
"$VORN" new bare/b.md; echo "status $?"
"$VORN" new; echo "status $?"
echo "== new content: the theme's archetypes come after the site's default"
printf '+++\nkind = "site default"\n+++\n' > archetypes/default.md
mkdir -p themes/my-fine-theme/archetypes && printf '+++\nkind = "theme gallery"\n+++\n' > themes/my-fine-theme/archetypes/gallery.md
"$VORN" new gallery/g.md --theme my-fine-theme; echo "status $?"
"$VORN" new gallery/h.md --theme my_theme -k gallery; echo "status $?"
rm archetypes/default.md
"$VORN" new gallery/t.md --theme my-fine-theme; echo "status $?"
mkdir -p themes/plain
"$VORN" new gallery/p.md --theme plain; echo "status $?"
find content -type f -exec sed -i -E 's/(T[0-9]{2}:[0-9]{2}:[0-9]{2})\.[0-9]+/\1/' {} +
