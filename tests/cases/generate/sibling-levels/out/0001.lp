% EXISTS hv_1_q: (hv_1_q_ct, hv_1_q_pt) = (LOWER, UPPER) 
- false.
true.
hv_1_q(FO_2_X) | hv_0_p_ct(FO_2_X) :- in_v(FO_2_X).
