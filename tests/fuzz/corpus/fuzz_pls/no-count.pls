[playlist]
file0=/x/zero.wav
FILE1=/x/one.mp3
file2=/x/two.mid
