# The faults mended in new site, new content and import jekyll: one row
# each, the fault provoked and the files shown afterwards.
row() { echo; echo "== $1"; }
mkdir out

row "new site --force: a config file of another format is there, nothing is written"
mkdir out/forced && echo '{"title": "mine"}' > out/forced/config.json
"$VORN" new site out/forced --force 2>&1 | tail -1; echo "status ${PIPESTATUS[0]}"
ls out/forced

row "new site --force: a config.yml beside a chosen yaml (config.yaml) is refused too"
mkdir out/forcedyml && echo 'title: mine' > out/forcedyml/config.yml
"$VORN" new site out/forcedyml --force -f yaml 2>&1 | tail -1; echo "status ${PIPESTATUS[0]}"
ls out/forcedyml

row "new content: an existing file is never replaced"
"$VORN" new site out/site > /dev/null
cd out/site
mkdir -p content/post && printf 'mine\n' > content/post/kept.md
"$VORN" new post/kept.md; echo "status $?"
cat content/post/kept.md

row "new content: the editor is one program with one argument, no shell"
printf '#!/bin/sh\nprintf "%%s|" "$#" "$@" > ../../editor-args\n' > "../../my editor"
chmod +x "../../my editor"
"$VORN" new 'post/a b;touch pwned.md' --editor "$(cd ../.. && pwd)/my editor"; echo "status $?"
cat ../../editor-args | sed "s|$(cd ../.. && pwd)|<WORK>|g"; echo
"$VORN" new post/c.md --editor 'true; touch pwned'; echo "status $?"
ls ../.. | grep -c pwned
cd ../..

row "import jekyll: config, copied file and post that cannot be written"
mkdir -p jk/_posts
printf 'title: T\n' > jk/_config.yml
printf 'ico' > jk/favicon.ico
printf -- '---\ntitle: one\n---\none\n' > jk/_posts/2015-01-01-one.md
printf -- '---\ntitle: two\n---\ntwo\n' > jk/_posts/2015-01-02-two.md
mkdir -p out/blocked/config.yaml/x out/blocked/static/favicon.ico/x
mkdir -p out/blocked/content/post/2015-01-02-two.md/x
"$VORN" import jekyll jk out/blocked; echo "status $?"

row "import jekyll: a target folder inside the Jekyll folder is not copied into itself"
mkdir -p jk2/_posts jk2/assets
printf 'a\n' > jk2/assets/a.css
printf -- '---\ntitle: one\n---\none\n' > jk2/_posts/2015-01-01-one.md
"$VORN" import jekyll jk2 jk2/site > /dev/null; echo "status $?"
"$VORN" import jekyll jk2 jk2/site > /dev/null; echo "status $?"
find jk2 -type f | sort

row "import jekyll: the Jekyll folder itself as the target"
cp -r jk2 jk3 && rm -rf jk3/site
"$VORN" import jekyll jk3 jk3 > /dev/null; echo "status $?"
find jk3 -type f | sort

row "import jekyll: an excerpt_separator of blanks replaces nothing"
mkdir -p jk4/_posts
printf -- '---\nexcerpt_separator: "  "\n---\na  b\n' > jk4/_posts/2015-01-01-sep.md
"$VORN" import jekyll jk4 out/sep > /dev/null; echo "status $?"
cat out/sep/content/post/2015-01-01-sep.md

row "import jekyll: symbolic links are skipped, never followed"
mkdir -p jk5/_posts jk5/img && printf 'secret\n' > secret.txt
ln -s ../secret.txt jk5/img/s.txt && ln -s .. jk5/up && ln -s ../../secret.txt jk5/_posts/2015-01-01-s.md
"$VORN" import jekyll jk5 out/links; echo "status $?"
find out/links -type f -o -type l | sort
