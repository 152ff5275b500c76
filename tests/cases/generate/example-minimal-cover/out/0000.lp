% EXISTS hv_0_c: (hv_0_c_ct, hv_0_c_pt) = (LOWER, UPPER) 
- false.
true.
hv_0_c(FO_1_X) | hv_0_c(FO_2_Y) :- in_edge(FO_1_X, FO_2_Y).
% UNSAT FILE:0001.lp
