NAME=Caf‚ crŠme
Gamma=2.2
