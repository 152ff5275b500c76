% EXISTS hv_2_q: (hv_2_q_ct, hv_2_q_pt) = (LOWER, UPPER) 
- false.
true.
 - hv_0_p_pt(FO_3_Y) | hv_2_q(FO_3_Y).
