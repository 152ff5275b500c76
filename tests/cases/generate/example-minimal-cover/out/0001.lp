% EXISTS hv_3_d: (hv_3_d_ct, hv_3_d_pt) = (LOWER, UPPER) 
- false.
true.
 - hv_tseitin_2(FO_7_X) | hv_0_c_ct(FO_7_X) :- in_vertex(FO_7_X).
 - hv_tseitin_2(FO_7_X) |  - hv_3_d(FO_7_X) :- in_vertex(FO_7_X).
hv_tseitin_2(FO_7_X) : in_vertex(FO_7_X).
hv_3_d(FO_4_X) | hv_3_d(FO_5_Y) :- in_edge(FO_4_X, FO_5_Y).
 - hv_3_d(FO_6_X) | hv_0_c_ct(FO_6_X) :- in_vertex(FO_6_X).
