-- Release 1.1 of experiment files, 16 Dec 2026: Experiments.WSTA, the weather
-- file the DSSAT experiment file names. An experiment file of release 1.0 is
-- upgraded when it is opened (the column stays empty for its experiments).
INSERT INTO [Version_Control] ([Version], [ReleaseDate]) VALUES (1.1, 46372);
