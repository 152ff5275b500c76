% EXISTS hv_2_r: (hv_2_r_ct, hv_2_r_pt) = (LOWER, UPPER) 
- false.
true.
hv_0_p_pt(in_b) | hv_1_q_ct(in_b) | hv_2_r(in_b).
