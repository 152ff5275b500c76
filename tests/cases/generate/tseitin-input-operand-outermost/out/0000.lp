% EXISTS hv_0_q: (hv_0_q_ct, hv_0_q_pt) = (LOWER, UPPER) 
% EXISTS hv_1_r: (hv_1_r_ct, hv_1_r_pt) = (LOWER, UPPER) 
- false.
true.
hv_tseitin_2(FO_2_X) | hv_1_r(FO_2_X) :- not in_f(FO_2_X) , in_d(FO_2_X).
 - hv_tseitin_2(FO_2_X) :- in_f(FO_2_X) , in_d(FO_2_X).
 - hv_tseitin_2(FO_2_X) |  - hv_1_r(FO_2_X) :- in_d(FO_2_X).
hv_tseitin_1(FO_2_X) |  - hv_0_q(FO_2_X) | hv_tseitin_2(FO_2_X) :- in_d(FO_2_X).
 - hv_tseitin_1(FO_2_X) |  hv_0_q(FO_2_X) :- in_d(FO_2_X).
 - hv_tseitin_1(FO_2_X) |  - hv_tseitin_2(FO_2_X) :- in_d(FO_2_X).
hv_1_r(FO_2_X) | hv_tseitin_1(FO_2_X) :- in_d(FO_2_X).
