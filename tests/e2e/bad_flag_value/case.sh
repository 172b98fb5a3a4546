exec "$VORN" server --port=abc
