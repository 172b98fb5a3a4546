"$VORN" gen autocomplete --type=zsh --completionfile=vorn.sh
echo "status $?"
[ -e vorn.sh ] && echo "vorn.sh written" || echo "nothing written"
