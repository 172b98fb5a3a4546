exec "$VORN" serv
