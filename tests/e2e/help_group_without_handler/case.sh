exec "$VORN" convert
