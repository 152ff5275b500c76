% EXISTS hv_0_p: (hv_0_p_ct, hv_0_p_pt) = (LOWER, UPPER) 
% EXISTS hv_1_q: (hv_1_q_ct, hv_1_q_pt) = (LOWER, UPPER) 
- false.
true.
hv_tseitin_1(FO_2_X) |  - hv_1_q(FO_2_X) | hv_0_p(FO_2_X) :- in_v(FO_2_X).
 - hv_tseitin_1(FO_2_X) |  hv_1_q(FO_2_X) :- in_v(FO_2_X).
 - hv_tseitin_1(FO_2_X) |  - hv_0_p(FO_2_X) :- in_v(FO_2_X).
hv_0_p(FO_2_X) | hv_tseitin_1(FO_2_X) :- in_v(FO_2_X).
% UNSAT FILE:0002.lp
