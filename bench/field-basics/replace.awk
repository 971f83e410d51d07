# Field 10 equal to the rank given in -v FROM replaced by -v TO.
$10 == FROM { $10 = TO }
{ print }
