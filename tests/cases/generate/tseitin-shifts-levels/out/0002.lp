% EXISTS hv_3_r: (hv_3_r_ct, hv_3_r_pt) = (LOWER, UPPER) 
- false.
true.
hv_3_r(FO_4_X) | hv_1_q_ct(FO_4_X) :- in_v(FO_4_X).
