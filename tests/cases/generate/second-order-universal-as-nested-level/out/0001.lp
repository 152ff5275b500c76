% EXISTS hv_2_q: (hv_2_q_ct, hv_2_q_pt) = (LOWER, UPPER) 
 - hv_tseitin_2(FO_3_X) | hv_2_q(FO_3_X) :- in_d(FO_3_X).
 - hv_tseitin_2(FO_3_X) |  - hv_0_p_pt(FO_3_X) :- in_d(FO_3_X).
hv_tseitin_2(FO_3_X) : in_d(FO_3_X).
