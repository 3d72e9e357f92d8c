(a comment with X1 Y2 Z3)
G00 X1e3 Y+2 Z-.5
X
Y-
Z1.5(trailing)
