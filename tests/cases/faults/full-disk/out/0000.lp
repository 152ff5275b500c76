- false.
true.
false :- in_a(FO_0_X) , not in_b(FO_0_X).
