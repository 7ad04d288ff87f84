NAME=Profile A
Gamma=2.2
