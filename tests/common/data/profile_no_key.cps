=x
no equals sign

key=
