% EXISTS hv_1_s: (hv_1_s_ct, hv_1_s_pt) = (LOWER, UPPER) 
- false.
true.
 - hv_tseitin_3(FO_2_X) |  - hv_1_s(FO_2_X) :- in_f(FO_2_X) , in_d(FO_2_X).
 - hv_tseitin_2(FO_2_X) | hv_1_s(FO_2_X) :- in_d(FO_2_X).
 - hv_tseitin_2(FO_2_X) | hv_tseitin_3(FO_2_X) :- in_d(FO_2_X).
hv_0_q_ct(FO_2_X) | hv_tseitin_2(FO_2_X) :- in_d(FO_2_X).
