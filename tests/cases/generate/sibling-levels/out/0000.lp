% EXISTS hv_0_p: (hv_0_p_ct, hv_0_p_pt) = (LOWER, UPPER) 
- false.
true.
% UNSAT FILE:0001.lp
% UNSAT FILE:0002.lp
