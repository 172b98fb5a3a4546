exec "$VORN" server --help
