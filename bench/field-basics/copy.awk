# Every record as read: the floor of a pass. (Records are read and written with CR LF:
# the benchmark passes RS and ORS.)
{ print }
