% EXISTS hv_0_p: (hv_0_p_ct, hv_0_p_pt) = (LOWER, UPPER) 
hv_0_p(FO_1_X) : in_e(FO_1_X).
