[playlist]
File1=/home/ann/Music/Intro.mp3
Title1= Intro.
Length1=000
File2=/home/ann/Music/Second Song.ogg
Title2= Second Song.
Length2=000
NumberOfEntries=2
Version=2
