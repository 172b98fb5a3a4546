exec "$VORN" --help
