% EXISTS hv_0_r: (hv_0_r_ct, hv_0_r_pt) = (LOWER, UPPER) 
- false.
true.
hv_tseitin_2(FO_1_X) | hv_0_r(FO_1_X) :- in_f(FO_1_X) , in_d(FO_1_X).
 - hv_tseitin_2(FO_1_X) :- not in_f(FO_1_X) , in_d(FO_1_X).
 - hv_tseitin_2(FO_1_X) |  - hv_0_r(FO_1_X) :- in_d(FO_1_X).
hv_tseitin_1(FO_1_X) |  - hv_0_r(FO_1_X) | hv_tseitin_2(FO_1_X) :- in_d(FO_1_X).
 - hv_tseitin_1(FO_1_X) |  hv_0_r(FO_1_X) :- in_d(FO_1_X).
 - hv_tseitin_1(FO_1_X) |  - hv_tseitin_2(FO_1_X) :- in_d(FO_1_X).
hv_0_r(FO_1_X) | hv_tseitin_1(FO_1_X) :- in_d(FO_1_X).
