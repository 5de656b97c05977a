-- Thermal time to maturity of the simple crops from the observed maturity dates
-- of the public DSSAT sample experiments: the mean over the treatments with an
-- observed maturity of the thermal time (C d above TbaseDev, capped at ToptDev,
-- from the weather alone, without stress) from the sowing day to the maturity
-- day; a crop picked green is mature on its picking date. Crops without an
-- observed maturity keep their rows. Written by
-- schema/rows/tools/gen_development.py, which states the rules; edit the
-- script and run it again.
--
-- AM (TbaseDev 7 C, ToptDev 30 C): TTtoMatr 950 C d (was 950), the mean of 6
--     treatments:
--   UHIH1701.AMX: trt 1 2017-132 to 2017-220 951, trt 2 2017-132 to 2017-220 951, trt
--     3 2017-132 to 2017-220 951, trt 4 2017-132 to 2017-220 951, trt 5 2017-132 to
--     2017-220 951, trt 6 2017-132 to 2017-220 951
-- BA (TbaseDev 0 C, ToptDev 26 C): TTtoMatr 1614 C d (was 1500), the mean of 4
--     treatments:
--   IEBR8201.BAX: trt 1 1982-319 to 1983-133 1599, trt 2 1982-319 to 1983-138 1694,
--     trt 3 1982-319 to 1983-131 1565, trt 4 1982-319 to 1983-133 1599
-- BC (TbaseDev 5 C, ToptDev 25 C): TTtoMatr 1325 C d (was 1300), the mean of 2
--     treatments:
--   UFQU1801.BCX: trt 1 2019-009 to 2019-128 1325, trt 2 2019-009 to 2019-128 1325
-- BG (TbaseDev 10 C, ToptDev 30 C): TTtoMatr 2291 C d (was 2250), the mean of 4
--     treatments:
--   UNSB0301.BGX: trt 1 2003-118 to 2003-260 2350, trt 2 2003-118 to 2003-257 2302,
--     trt 3 2003-118 to 2003-256 2274, trt 4 2003-118 to 2003-254 2241
-- BN (TbaseDev 8 C, ToptDev 28 C): TTtoMatr 997 C d (was 1100), the mean of 3
--     treatments:
--   IGQU8903.BNX: trt 1 1989-157 to 1989-224 997, trt 2 1989-157 to 1989-220 939, trt
--     3 1989-157 to 1989-228 1056
-- CH (TbaseDev 0 C, ToptDev 23 C): TTtoMatr 1501 C d (was 1500), the mean of 6
--     treatments:
--   ITBW9306.CHX: trt 1 1993-315 to 1994-025 1381, trt 2 1993-315 to 1994-034 1551,
--     trt 3 1993-315 to 1994-033 1531, trt 4 1993-315 to 1994-035 1571, trt 5 1993-315
--     to 1994-023 1343, trt 6 1993-315 to 1994-038 1633
-- CI (TbaseDev 10 C, ToptDev 25 C): TTtoMatr 780 C d (was 800), the mean of 3
--     treatments:
--   UHIH1701.CIX: trt 1 2017-137 to 2017-241 780, trt 2 2017-137 to 2017-241 780, trt
--     3 2017-137 to 2017-241 780
-- CN (TbaseDev 5 C, ToptDev 22 C): TTtoMatr 1373 C d (was 1350), the mean of 1
--     treatments:
--   USON0801.CNX: trt 1 2007-313 to 2008-143 1374
-- CP (TbaseDev 9 C, ToptDev 27 C): TTtoMatr 1421 C d (was 1400), the mean of 2
--     treatments:
--   UFGA8401.CPX: trt 1 1984-164 to 1984-257 1421, trt 2 1984-164 to 1984-257 1421
-- FB (TbaseDev 0 C, ToptDev 27 C): TTtoMatr 2252 C d (was 2250), the mean of 2
--     treatments:
--   CORD8601.FBX: trt 1 1986-344 to 1987-149 2252, trt 2 1986-344 to 1987-149 2252
-- GB (TbaseDev 5 C, ToptDev 27 C): TTtoMatr 819 C d (was 1000), the mean of 4
--     treatments (sowing to picking):
--   green bean is picked as fresh pods (its harvest index is the fresh-pod share), so
--     its maturity is its picking date
--   UFGA0701.GBX: trt 1 2007-074 to 2007-136 820, trt 2 2007-074 to 2007-136 820, trt
--     3 2007-074 to 2007-136 820, trt 4 2007-074 to 2007-136 820
-- GY (TbaseDev 9 C, ToptDev 29 C): TTtoMatr 1477 C d (was 1450), the mean of 3
--     treatments:
--   CHIL2101.GYX: trt 1 2019-176 to 2019-275 1646, trt 2 2020-177 to 2020-282 1560,
--     trt 3 2021-155 to 2021-231 1228
-- LT (TbaseDev 2 C, ToptDev 27 C): TTtoMatr 1470 C d (was 1450), the mean of 2
--     treatments:
--   LUSK2101.LTX: trt 1 2021-122 to 2021-214 1417, trt 2 2021-122 to 2021-220 1525
-- ML (TbaseDev 10 C, ToptDev 33 C): TTtoMatr 1491 C d (was 1500), the mean of 2
--     treatments:
--   ITSC8601.MLX: trt 1 1986-168 to 1986-252 1492, trt 2 1986-168 to 1986-252 1492
-- MZ (TbaseDev 8 C, ToptDev 34 C): TTtoMatr 1889 C d (was 1800), the mean of 7
--     treatments:
--   UFGA8201.MZX: trt 1 1982-057 to 1982-185 1909, trt 2 1982-057 to 1982-185 1909,
--     trt 3 1982-057 to 1982-185 1909, trt 4 1982-057 to 1982-185 1909, trt 5 1982-057
--     to 1982-185 1909, trt 6 1982-057 to 1982-185 1909
--   FLSC8101.MZX: trt 1 1981-097 to 1981-210 1773
-- PI (TbaseDev 16 C, ToptDev 35 C): TTtoMatr 5918 C d (was 5900), the mean of 5
--     treatments:
--   UHKN8901.PIX: trt 1 1989-166 to 1991-121 5781, trt 2 1989-166 to 1991-127 5841,
--     trt 3 1989-166 to 1991-137 5941, trt 4 1989-166 to 1991-143 5998, trt 5 1989-166
--     to 1991-147 6034
-- PN (TbaseDev 10 C, ToptDev 30 C): TTtoMatr 2007 C d (was 1800), the mean of 1
--     treatments:
--   UFGA7601.PNX: trt 1 1976-126 to 1976-259 2007
-- PP (TbaseDev 10 C, ToptDev 28 C): TTtoMatr 2409 C d (was 2400), the mean of 1
--     treatments:
--   ITIN0301.PPX: trt 1 2003-177 to 2003-348 2410
-- RI (TbaseDev 10 C, ToptDev 33 C): TTtoMatr 1911 C d (was 1900), the mean of 21
--     treatments:
--   UAFD0011.RIX: trt 1 2000-187 to 2000-291 2008, trt 2 2000-187 to 2000-291 2008,
--     trt 3 2000-187 to 2000-293 2039, trt 4 2000-187 to 2000-293 2039, trt 5 2000-187
--     to 2000-293 2039, trt 6 2000-187 to 2000-292 2023, trt 7 2000-187 to 2000-292
--     2023, trt 8 2000-187 to 2000-293 2039, trt 9 2000-187 to 2000-293 2039, trt 10
--     2000-187 to 2000-293 2039, trt 11 2000-187 to 2000-292 2023, trt 12 2000-187 to
--     2000-292 2023, trt 13 2000-187 to 2000-293 2039, trt 14 2000-187 to 2000-293
--     2039, trt 15 2000-187 to 2000-293 2039
--   DTSP8502.RIX: trt 1 1985-246 to 1985-340 1614, trt 2 1985-246 to 1985-340 1614,
--     trt 3 1985-246 to 1985-340 1614, trt 4 1985-246 to 1985-340 1614, trt 5 1985-246
--     to 1985-340 1614, trt 6 1985-246 to 1985-340 1614
-- SB (TbaseDev 10 C, ToptDev 30 C): TTtoMatr 1355 C d (was 1400), the mean of 1
--     treatments:
--   OHWO9001.SBX: trt 1 1990-120 to 1990-270 1355
-- SF (TbaseDev 3 C, ToptDev 22 C): TTtoMatr 1308 C d (was 1500), the mean of 2
--     treatments:
--   UHIH1705.SFX: trt 1 2017-115 to 2017-224 1323, trt 2 2017-115 to 2017-221 1294
-- SG (TbaseDev 10 C, ToptDev 34 C): TTtoMatr 2179 C d (was 1700), the mean of 19
--     treatments:
--   ITSA1415.SGX: trt 1 2014-174 to 2014-304 2251, trt 2 2014-174 to 2014-279 1819,
--     trt 3 2014-174 to 2014-303 2234, trt 4 2014-174 to 2014-318 2467, trt 5 2014-174
--     to 2014-304 2251, trt 6 2014-174 to 2014-276 1766, trt 7 2014-174 to 2014-304
--     2251, trt 8 2014-174 to 2014-321 2511, trt 9 2015-181 to 2015-314 2348, trt 10
--     2015-181 to 2015-289 1924, trt 11 2015-181 to 2015-313 2334, trt 12 2015-181 to
--     2015-349 2825, trt 13 2015-181 to 2015-314 2348, trt 14 2015-181 to 2015-289
--     1924, trt 15 2015-181 to 2015-313 2334, trt 16 2015-181 to 2015-349 2825
--   CSKU8201.SGX: trt 1 1982-146 to 1982-267 1669, trt 2 1982-146 to 1982-267 1669,
--     trt 3 1982-146 to 1982-267 1669
-- SU (TbaseDev 5 C, ToptDev 25.6 C): TTtoMatr 1923 C d (was 1900), the mean of 2
--     treatments:
--   TRKO1501.SUX: trt 1 2015-125 to 2015-256 1923, trt 2 2015-125 to 2015-256 1923
-- SW (TbaseDev 8 C, ToptDev 34 C): TTtoMatr 982 C d (was 950), the mean of 2
--     treatments (sowing to picking):
--   sweet corn is picked as fresh ears (its harvest index is the fresh-ear share), so
--     its maturity is its picking date
--   UFCI0401.SWX: trt 1 2004-078 to 2004-154 983, trt 2 2004-078 to 2004-154 983
-- TR (TbaseDev 10 C, ToptDev 30 C): TTtoMatr 4692 C d (was 4700), the mean of 2
--     treatments:
--   MTIS9201.TRX: trt 1 1992-177 to 1993-137 4692, trt 2 1992-177 to 1993-137 4692
-- WH (TbaseDev 0 C, ToptDev 26 C): TTtoMatr 2358 C d (was 2300), the mean of 14
--     treatments:
--   KSAS8101.WHX: trt 1 1981-289 to 1982-174 2312, trt 2 1981-289 to 1982-174 2312,
--     trt 3 1981-289 to 1982-174 2312, trt 4 1981-289 to 1982-174 2312, trt 5 1981-289
--     to 1982-174 2312, trt 6 1981-289 to 1982-174 2312
--   RORO7401.WHX: trt 1 1974-310 to 1975-214 2394, trt 2 1974-310 to 1975-214 2394,
--     trt 3 1974-310 to 1975-214 2394, trt 4 1974-310 to 1975-214 2394, trt 5 1974-310
--     to 1975-214 2394, trt 6 1974-310 to 1975-214 2394, trt 7 1974-310 to 1975-214
--     2394, trt 8 1974-310 to 1975-214 2394

UPDATE [Simple_Crop] SET [TTtoMatr] = 950 WHERE [SpeciesID] = 'AM';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1614 WHERE [SpeciesID] = 'BA';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1325 WHERE [SpeciesID] = 'BC';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2291 WHERE [SpeciesID] = 'BG';
UPDATE [Simple_Crop] SET [TTtoMatr] = 997 WHERE [SpeciesID] = 'BN';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1501 WHERE [SpeciesID] = 'CH';
UPDATE [Simple_Crop] SET [TTtoMatr] = 780 WHERE [SpeciesID] = 'CI';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1373 WHERE [SpeciesID] = 'CN';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1421 WHERE [SpeciesID] = 'CP';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2252 WHERE [SpeciesID] = 'FB';
UPDATE [Simple_Crop] SET [TTtoMatr] = 819 WHERE [SpeciesID] = 'GB';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1477 WHERE [SpeciesID] = 'GY';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1470 WHERE [SpeciesID] = 'LT';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1491 WHERE [SpeciesID] = 'ML';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1889 WHERE [SpeciesID] = 'MZ';
UPDATE [Simple_Crop] SET [TTtoMatr] = 5918 WHERE [SpeciesID] = 'PI';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2007 WHERE [SpeciesID] = 'PN';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2409 WHERE [SpeciesID] = 'PP';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1911 WHERE [SpeciesID] = 'RI';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1355 WHERE [SpeciesID] = 'SB';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1308 WHERE [SpeciesID] = 'SF';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2179 WHERE [SpeciesID] = 'SG';
UPDATE [Simple_Crop] SET [TTtoMatr] = 1923 WHERE [SpeciesID] = 'SU';
UPDATE [Simple_Crop] SET [TTtoMatr] = 982 WHERE [SpeciesID] = 'SW';
UPDATE [Simple_Crop] SET [TTtoMatr] = 4692 WHERE [SpeciesID] = 'TR';
UPDATE [Simple_Crop] SET [TTtoMatr] = 2358 WHERE [SpeciesID] = 'WH';
