# A Jekyll site of our own: posts, drafts, a config, static files, symbolic
# links (never followed) and, in a second copy, a bad post.
cp -r "$CASE/jekyll" jk
printf -- '---\ntitle: secret\n---\nnot to be read\n' > secret.md
printf 'secret\n' > secret.txt
ln -s ../../secret.md jk/_posts/2015-05-05-linked.md
ln -s ../../secret.txt jk/css/linked.css
ln -s ../secret.txt jk/linked.txt
ln -s .. jk/parent
echo "== import"
"$VORN" import jekyll jk out; echo "status $?"
echo "== import again over the same target"
"$VORN" import jekyll jk out; echo "status $?"
echo "== too few paths"
"$VORN" import jekyll jk; echo "status $?"
echo "== a Jekyll path that names a file"
"$VORN" import jekyll jk/CNAME fileroot; echo "status $?"
find fileroot | sort
echo "== a missing Jekyll folder"
"$VORN" import jekyll nowhere missing; echo "status $?"
echo "== a bad post stops the walk; posts before it stay"
cp -r "$CASE/jekyll" bad
printf 'no front matter\n' > bad/_posts/2015-03-09-plain.md
"$VORN" import jekyll bad badout; echo "status $?"
find badout/content -type f | sort
echo "== a draft without a date"
cp -r "$CASE/jekyll" undated
printf -- '---\ntitle: x\n---\n' > undated/_drafts/idea.md
"$VORN" import jekyll undated undatedout; echo "status $?"
