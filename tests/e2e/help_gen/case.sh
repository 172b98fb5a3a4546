exec "$VORN" gen --help
