% EXISTS hv_0_q: (hv_0_q_ct, hv_0_q_pt) = (LOWER, UPPER) 
- false.
true.
% UNSAT FILE:0001.lp
