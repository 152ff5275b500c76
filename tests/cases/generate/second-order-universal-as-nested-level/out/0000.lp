% EXISTS hv_0_p: (hv_0_p_ct, hv_0_p_pt) = (LOWER, UPPER) 
- false.
true.
hv_0_p(FO_1_X) :- in_d(FO_1_X).
% UNSAT FILE:0001.lp
