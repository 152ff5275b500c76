% EXISTS hv_1_q: (hv_1_q_ct, hv_1_q_pt) = (LOWER, UPPER) 
- false.
true.
% UNSAT FILE:0002.lp
