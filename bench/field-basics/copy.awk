# Every record as read: the floor of a pass.
{ print }
