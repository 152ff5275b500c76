% EXISTS hv_0_p: (hv_0_p_ct, hv_0_p_pt) = (LOWER, UPPER) 
- false.
true.
hv_0_p(FO_1_X) :- in_v(FO_1_X).
 - hv_0_p(FO_2_X) :- not in_w(FO_2_X).
