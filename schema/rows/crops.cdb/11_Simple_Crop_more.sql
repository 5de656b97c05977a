-- Simple crop parameters of the further crop codes of the public DSSAT
-- sample experiments, one row per code, in the units of 10_Simple_Crop.sql.
-- Written by schema/rows/tools/gen_simple_crops.py, which states the rules;
-- edit the script and run it again. Sources per crop:
--
-- AL (alfalfa):
--   TbaseDev 3 C, ToptDev 25 C: TB and TO1 of vegetative development, ALFRM048.SPE
--   N from the protein contents of ALFRM048.SPE (PROLFI 0.372, PROSTI 0.194, PROLFG
--     0.291, PROSTG 0.145, PROLFF 0.112, PROSTF 0.035, SDPROS 0.4)
--   RUEmax 2.0 (SWAT ALFA, BIO_E 20), LAImax 4, senescence from 0.90 (perennial)
--   TTtoMatr: sowing (2015-263) to the last harvest (2017-120) of AGZG1501; the
--     cuttings of its MOW file are not imported
--   HrvIndex: forage: the mown shoot (SWAT hay crops, HVSTI 0.90)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- AM (amaranth):
--   TbaseDev 7 C, ToptDev 30 C: TB and TO1 of vegetative development, AMGRO048.SPE
--   N from the protein contents of AMGRO048.SPE (PROLFI 0.289, PROSTI 0.099, PROLFG
--     0.24, PROSTG 0.071, PROLFF 0.09, PROSTF 0.013, SDPROS 0.157)
--   TTtoMatr: observed maturity of UHIH1701.AMX (942 C d, day 220 of 2017)
--   HrvIndex: observed HWAM / CWAM of UHIH1701 (0.16-0.23)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- BC (carinata):
--   TbaseDev 5 C, ToptDev 25 C: TB and TO1 of vegetative development, BCGRO048.SPE
--   N as soybean (SB)
--   TTtoMatr: observed maturity of UFQU1801.BCX (1308 C d)
--   HrvIndex: observed HIAM of UFQU1801 (0.28, 0.29)
--   leaf-area curve, RUE and emergence as soybean (SB)
-- BG (bambara groundnut):
--   TbaseDev 10 C, ToptDev 30 C: TB and TO1 of vegetative development, BGGRO048.SPE
--   N from the protein contents of BGGRO048.SPE (PROLFI 0.335, PROSTI 0.16, PROLFG
--     0.27, PROSTG 0.11, PROLFF 0.168, PROSTF 0.071, SDPROS 0.24)
--   TTtoMatr: observed maturity of UNSB0301.BGX (day 254 of 2003, 2230 C d)
--   HrvIndex: observed HIAM of UNSB0301 (0.28-0.56)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- BH (bahiagrass):
--   TbaseDev 9 C, ToptDev 32 C: TB and TO1 of vegetative development, BHGRO048.SPE
--   N from the protein contents of BHGRO048.SPE (PROLFI 0.15, PROSTI 0.11, PROLFG
--     0.09, PROSTG 0.07, PROLFF 0.05, PROSTF 0.033, SDPROS 0.115)
--   senescence from 0.90 (perennial)
--   TTtoMatr: sowing (2014-91) to the last harvest (2016-336) of UFMA1401 is 10300 C
--     d; held to 6000, the upper limit of the field (the crop then stands ripe until
--     the harvest); the cuttings of its MOW file are not imported
--   HrvIndex: forage: the mown shoot (SWAT hay crops, HVSTI 0.90)
--   leaf-area curve, RUE and emergence as sorghum (SG)
--   P: the N times 0.10, the P/N ratio of SWAT maize
-- BM (bermudagrass):
--   TbaseDev 8.9 C, ToptDev 31.5 C: TB and TO1 of vegetative development, BMFRM048.SPE
--   N as sorghum (SG)
--   senescence from 0.90 (perennial)
--   TTtoMatr: sowing (2011-1) to the last harvest (2013-106) of SPPI1101 is 11500 C d;
--     held to 6000, the upper limit of the field (the crop then stands ripe until the
--     harvest); the cuttings of its MOW file are not imported
--   HrvIndex: forage: the mown shoot (SWAT hay crops, HVSTI 0.90)
--   leaf-area curve, RUE and emergence as sorghum (SG)
-- BR (brachiaria):
--   TbaseDev 11.1 C, ToptDev 30.2 C: TB and TO1 of vegetative development,
--     BRFRM048.SPE
--   N as sorghum (SG)
--   senescence from 0.90 (perennial)
--   TTtoMatr: sowing (1982-40) to the last harvest (1983-182) of CNCH8201
--   HrvIndex: forage: the mown shoot (SWAT hay crops, HVSTI 0.90)
--   leaf-area curve, RUE and emergence as sorghum (SG)
-- BS (sugar beet):
--   N as potato (PT)
--   Tb 1 C: leaf appearance of field sugar beet (Milford et al. 1985, J. Agric. Sci.
--     104:337-347); Topt 25 C
--   TTtoMatr: sowing (1997-119) to an October harvest (day 280) at BUCH; the
--     experiment harvests at maturity and observes none
--   HrvIndex: storage root share of the total mass of a sugar beet crop at harvest,
--     about 0.7
--   leaf-area curve, RUE and emergence as potato (PT)
-- CB (cabbage):
--   TbaseDev 0 C, ToptDev 18 C: TB and TO1 of vegetative development, CBGRO048.SPE
--   N from the protein contents of CBGRO048.SPE (PROLFI 0.284, PROSTI 0.178, PROLFG
--     0.24, PROSTG 0.11, PROLFF 0.094, PROSTF 0.035, SDPROS 0.18)
--   TTtoMatr: sowing (1997-15) to the harvest (1997-77) of IBMC9601
--   HrvIndex: head share of the shoot of a marketable cabbage crop, about 0.6
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- CH (chickpea):
--   TbaseDev 0 C, ToptDev 23 C: TB and TO1 of vegetative development, CHGRO048.SPE
--   N from the protein contents of CHGRO048.SPE (PROLFI 0.32, PROSTI 0.165, PROLFG
--     0.268, PROSTG 0.11, PROLFF 0.166, PROSTF 0.042, SDPROS 0.216)
--   TTtoMatr: observed maturity of ITBW9306.CHX (1482 C d)
--   HrvIndex: observed HWAM / CWAM of ITBW9306 (0.56-0.59)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- CI (chia):
--   TbaseDev 10 C, ToptDev 25 C: TB and TO1 of vegetative development, CIGRO048.SPE
--   N from the protein contents of CIGRO048.SPE (PROLFI 0.306, PROSTI 0.185, PROLFG
--     0.235, PROSTG 0.08, PROLFF 0.082, PROSTF 0.035, SDPROS 0.21)
--   TTtoMatr: observed maturity of UHIH1701.CIX (771 C d)
--   HrvIndex: observed HIAM of UHIH1701 (0.115-0.124)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- CN (canola):
--   TbaseDev 5 C, ToptDev 22 C: TB and TO1 of vegetative development, CNGRO048.SPE
--   N from the protein contents of CNGRO048.SPE (PROLFI 0.418, PROSTI 0.274, PROLFG
--     0.21, PROSTG 0.17, PROLFF 0.16, PROSTF 0.054, SDPROS 0.23)
--   TTtoMatr: observed maturity of USON0801.CNX (1363 C d)
--   HrvIndex: observed HIAM of USON0801 (0.38)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- CP (cowpea):
--   TbaseDev 9 C, ToptDev 27 C: TB and TO1 of vegetative development, CPGRO048.SPE
--   N from the protein contents of CPGRO048.SPE (PROLFI 0.356, PROSTI 0.165, PROLFG
--     0.285, PROSTG 0.11, PROLFF 0.112, PROSTF 0.035, SDPROS 0.3)
--   TTtoMatr: observed maturity of UFGA8401.CPX (1406 C d)
--   HrvIndex: observed HIAM of UFGA8401 (0.43, 0.46)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- CS (cassava):
--   N as potato (PT)
--   Tb 13 C, Topt 30 C: cassava development (Alves 2002, in "Cassava: Biology,
--     Production and Utilization", CABI, 67-89)
--   TTtoMatr: sowing (1979-115) to the harvest (1980-56) of CCQU7901 (no maturity
--     observed)
--   HrvIndex: storage roots over storage roots and tops observed in CCQU7901 (about
--     0.68)
--   leaf-area curve, RUE and emergence as potato (PT)
-- FB (faba bean):
--   TbaseDev 0 C, ToptDev 27 C: TB and TO1 of vegetative development, FBGRO048.SPE
--   N from the protein contents of FBGRO048.SPE (PROLFI 0.344, PROSTI 0.15, PROLFG
--     0.294, PROSTG 0.1, PROLFF 0.112, PROSTF 0.05, SDPROS 0.325)
--   TTtoMatr: observed maturity of CORD8601.FBX (2233 C d)
--   HrvIndex: observed HIAM of CORD8601 (0.59, 0.62)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- GB (green bean):
--   TbaseDev 5 C, ToptDev 27 C: TB and TO1 of vegetative development, GBGRO048.SPE
--   N from the protein contents of GBGRO048.SPE (PROLFI 0.26, PROSTI 0.19, PROLFG
--     0.16, PROSTG 0.1, PROLFF 0.08, PROSTF 0.05, SDPROS 0.255)
--   TTtoMatr: observed maturity of UFGA0701.GBX (1013 C d)
--   HrvIndex: fresh-pod harvest: observed PWAM / CWAM of UFGA0701 (0.42-0.44)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- GG (guineagrass):
--   TbaseDev 10 C, ToptDev 32 C: TB and TO1 of vegetative development, GGFRM048.SPE
--   N from the protein contents of GGFRM048.SPE (PROLFI 0.22, PROSTI 0.11, PROLFG
--     0.11, PROSTG 0.07, PROLFF 0.05, PROSTF 0.033, SDPROS 0.115)
--   senescence from 0.90 (perennial)
--   TTtoMatr: sowing (2017-271) to the last harvest (2019-30) of EMSC1701 is 6150 C d;
--     held to 6000, the upper limit of the field; the cuttings of its MOW file are not
--     imported
--   HrvIndex: forage: the mown shoot (SWAT hay crops, HVSTI 0.90)
--   leaf-area curve, RUE and emergence as sorghum (SG)
--   P: the N times 0.10, the P/N ratio of SWAT maize
-- GY (guar):
--   TbaseDev 9 C, ToptDev 29 C: TB and TO1 of vegetative development, GYGRO048.SPE
--   N as soybean (SB)
--   TTtoMatr: observed maturity of CHIL2101.GYX (1212-1629 C d, mean 1463)
--   HrvIndex: observed HIAM of CHIL2101 (0.13-0.24)
--   leaf-area curve, RUE and emergence as soybean (SB)
-- LT (lentil):
--   TbaseDev 2 C, ToptDev 27 C: TB and TO1 of vegetative development, LTGRO048.SPE
--   N as soybean (SB)
--   TTtoMatr: observed maturity of LUSK2101.LTX (1400, 1504 C d)
--   HrvIndex: lentil harvest index 0.3-0.5 (no observed biomass); 0.40
--   leaf-area curve, RUE and emergence as soybean (SB)
-- ML (pearl millet):
--   N as sorghum (SG)
--   Tb 10 C, Topt 33 C: pearl millet development (Ong 1983, J. Exp. Bot. 34:322-336)
--   TTtoMatr: observed maturity of ITSC8601.MLX (1474 C d)
--   HrvIndex: pearl millet harvest index 0.2-0.35 (SWAT PMIL HVSTI 0.25); the
--     experiment's 0.1 reflects its drought and low P
--   leaf-area curve, RUE and emergence as sorghum (SG)
-- PI (pineapple):
--   N as soybean (SB)
--   TbaseDev 16 C, ToptDev 35 C: TBASV and TOPTV of the DSSAT pineapple species file
--     (PIALO048); RUEmax 1.5 (CAM leaves), LAImax 6, senescence from 0.90
--   TTtoMatr: observed maturity of UHKN8901.PIX (5771-5987 C d)
--   HrvIndex: fruit share of the shoot at harvest, about 0.3
--   leaf-area curve, RUE and emergence as soybean (SB)
-- PP (pigeonpea):
--   TbaseDev 10 C, ToptDev 28 C: TB and TO1 of vegetative development, PPGRO048.SPE
--   N as soybean (SB)
--   TTtoMatr: observed maturity of ITIN0301.PPX (2399 C d)
--   HrvIndex: observed HIAM of ITIN0301 (0.14)
--   leaf-area curve, RUE and emergence as soybean (SB)
-- PR (bell pepper):
--   TbaseDev 5.5 C, ToptDev 21 C: TB and TO1 of vegetative development, PRGRO048.SPE
--   N from the protein contents of PRGRO048.SPE (PROLFI 0.371, PROSTI 0.256, PROLFG
--     0.22, PROSTG 0.156, PROLFF 0.13, PROSTF 0.094, SDPROS 0.324)
--   TTtoMatr: sowing (1996-249) to the harvest (1996-364) of UFBR9601 (no maturity
--     observed)
--   HrvIndex: fruit share of the shoot of a pepper crop, about 0.5
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- QU (quinoa):
--   TbaseDev 1 C, ToptDev 22 C: TB and TO1 of vegetative development, QUGRO048.SPE
--   N from the protein contents of QUGRO048.SPE (PROLFI 0.356, PROSTI 0.2, PROLFG
--     0.285, PROSTG 0.1, PROLFF 0.082, PROSTF 0.03, SDPROS 0.135)
--   TTtoMatr: observed maturity of UHIH1602.QUX (1406-1482 C d)
--   HrvIndex: observed HIAM of UHIH1602 (0.45-0.50)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- SC (sugarcane):
--   N as sorghum (SG)
--   Tb 10 C (Inman-Bamber 1994, Field Crops Res. 36:41-51), Topt 30 C; LAImax 5,
--     senescence from 0.90
--   TTtoMatr: planting (2002-51) to the harvest (2002-263) of UFBG0001; cane is cut
--     before it matures
--   HrvIndex: millable stalk share of the shoot, about 0.8
--   leaf-area curve, RUE and emergence as sorghum (SG)
-- SF (safflower):
--   TbaseDev 3 C, ToptDev 22 C: TB and TO1 of vegetative development, SFGRO048.SPE
--   N from the protein contents of SFGRO048.SPE (PROLFI 0.306, PROSTI 0.15, PROLFG
--     0.14, PROSTG 0.1, PROLFF 0.09, PROSTF 0.035, SDPROS 0.14)
--   TTtoMatr: sowing (2017-115) to the harvest (2017-241) of UHIH1705 (no maturity in
--     its file)
--   HrvIndex: observed HIAM of UHIH1705 (0.216)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- SR (strawberry):
--   TbaseDev 2 C, ToptDev 20 C: TB and TO1 of vegetative development, SRGRO048.SPE
--   N from the protein contents of SRGRO048.SPE (PROLFI 0.275, PROSTI 0.188, PROLFG
--     0.225, PROSTG 0.136, PROLFF 0.11, PROSTF 0.065, SDPROS 0.324)
--   TTtoMatr: planting (2014-282) to the harvest (2015-77) of UFBA1401
--   HrvIndex: fruit share of the shoot of a strawberry crop, about 0.3
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- SU (sunflower):
--   TbaseDev 5 C, ToptDev 25.6 C: TB and TO1 of vegetative development, SUGRO048.SPE
--   N as soybean (SB)
--   TTtoMatr: observed maturity of TRKO1501.SUX (1909 C d)
--   HrvIndex: sunflower harvest index (SWAT SUNF, HVSTI 0.30)
--   leaf-area curve, RUE and emergence as soybean (SB)
-- SW (sweet corn):
--   N as maize (MZ)
--   Tb 8 C, Topt 34 C as maize (CERES-Maize; Jones & Kiniry 1986)
--   TTtoMatr: sowing (2004-78) to the fresh-ear harvest (2004-154) of UFCI0401
--   HrvIndex: fresh-ear harvest before maturity: ear share of the shoot, about 0.4
--   leaf-area curve, RUE and emergence as maize (MZ)
-- TF (teff):
--   N as sorghum (SG)
--   Tb 10 C, Topt 30 C: a C4 grass of the tropical highlands (as sorghum and millet)
--   TTtoMatr: observed anthesis of ETUD9701.TFX (565 C d) at 0.55 of the season, as
--     the cereals of 10_Simple_Crop.sql
--   HrvIndex: observed HIAM of ETUD9701 (0.24-0.29)
--   leaf-area curve, RUE and emergence as sorghum (SG)
-- TM (tomato):
--   TbaseDev 7 C, ToptDev 22 C: TB and TO1 of vegetative development, TMGRO048.SPE
--   N from the protein contents of TMGRO048.SPE (PROLFI 0.27, PROSTI 0.188, PROLFG
--     0.22, PROSTG 0.136, PROLFF 0.11, PROSTF 0.065, SDPROS 0.324)
--   TTtoMatr: observed maturity of UFBR9201.TMX (1204 C d)
--   HrvIndex: observed PWAM / CWAM of UFBR9201 (0.66)
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean
-- TN (tanier):
--   N as potato (PT)
--   TBASE 10 C of the DSSAT aroid species file (TNARO048); Topt 30 C
--   TTtoMatr: planting (1989-187) to the harvest (1990-117) of MTIS8901 (no maturity
--     observed)
--   HrvIndex: cormel share of the total mass of an aroid crop at harvest (0.91-0.95
--     observed for taro in MTIS9201; tanier keeps more foliage)
--   leaf-area curve, RUE and emergence as potato (PT)
-- TR (taro):
--   N as potato (PT)
--   TBASE 10 C of the DSSAT aroid species file (TRARO048); Topt 30 C
--   TTtoMatr: observed maturity of MTIS9201.TRX (4676 C d)
--   HrvIndex: observed UWAH / TWAH of MTIS9201 (0.91, 0.95)
--   leaf-area curve, RUE and emergence as potato (PT)
-- VB (velvet bean):
--   TbaseDev 8 C, ToptDev 30 C: TB and TO1 of vegetative development, VBGRO048.SPE
--   N from the protein contents of VBGRO048.SPE (PROLFI 0.344, PROSTI 0.185, PROLFG
--     0.255, PROSTG 0.13, PROLFF 0.175, PROSTF 0.055, SDPROS 0.265)
--   TTtoMatr: sowing (1998-163) to the harvest (1998-365) of CIEB9801 (no maturity
--     observed)
--   HrvIndex: velvet bean harvest index 0.2-0.4; 0.30
--   leaf-area curve, RUE and emergence as soybean (SB)
--   P: the N times 0.14, the P/N ratio of SWAT soybean

INSERT INTO [Simple_Crop]
  ([SpeciesID], [relTT@P1], [relLAI@P1], [relTT@P2], [relLAI@P2], [LAImax], [RUEmax],
   [relTT@Sn], [SnParLAI], [SnParRUE], [TbaseDev], [ToptDev], [TTtoGerm], [TTtoMatr],
   [EmgInter], [EmgSlope], [HrvIndex],
   [PlntN@Em], [PlntN@Hf], [PlntN@Mt], [GrnN@Mt],
   [PlntP@Em], [PlntP@Hf], [PlntP@Mt], [GrnP@Mt], [ISWSYM])
VALUES
  ('AL', 0.15, 0.05, 0.50, 0.95, 4.0, 2.00, 0.90, 1.0, 0.5, 3, 25, 20, 5400, 50, 6.0, 0.90,
   0.0500, 0.0349, 0.0349, 0.0640, 0.0070, 0.0049, 0.0049, 0.0090, 'Y'),
  ('AM', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 7, 30, 20, 950, 50, 6.0, 0.18,
   0.0361, 0.0249, 0.0113, 0.0251, 0.0051, 0.0035, 0.0016, 0.0035, 'N'),
  ('BC', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 5, 25, 20, 1300, 50, 6.0, 0.28,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'N'),
  ('BG', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 10, 30, 20, 2250, 50, 6.0, 0.45,
   0.0443, 0.0304, 0.0278, 0.0384, 0.0062, 0.0043, 0.0039, 0.0054, 'Y'),
  ('BH', 0.15, 0.05, 0.50, 0.95, 4.0, 3.35, 0.90, 1.0, 0.5, 9, 32, 25, 6000, 20, 6.0, 0.90,
   0.0219, 0.0128, 0.0128, 0.0184, 0.0022, 0.0013, 0.0013, 0.0018, 'N'),
  ('BM', 0.15, 0.05, 0.50, 0.95, 4.0, 3.35, 0.90, 1.0, 0.5, 8.9, 31.5, 25, 6000, 20, 6.0, 0.90,
   0.0440, 0.0164, 0.0128, 0.0128, 0.0060, 0.0022, 0.0018, 0.0018, 'N'),
  ('BR', 0.15, 0.05, 0.50, 0.95, 4.0, 3.35, 0.90, 1.0, 0.5, 11.1, 30.2, 25, 5500, 20, 6.0, 0.90,
   0.0440, 0.0164, 0.0128, 0.0128, 0.0060, 0.0022, 0.0018, 0.0018, 'N'),
  ('BS', 0.15, 0.01, 0.50, 0.95, 4.0, 2.50, 0.60, 1.0, 0.5, 1, 25, 50, 2700, 100, 6.0, 0.70,
   0.0550, 0.0200, 0.0120, 0.0150, 0.0060, 0.0025, 0.0019, 0.0020, 'N'),
  ('CB', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 0, 18, 20, 1050, 50, 6.0, 0.60,
   0.0398, 0.0280, 0.0214, 0.0288, 0.0056, 0.0039, 0.0030, 0.0040, 'N'),
  ('CH', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 0, 23, 20, 1500, 50, 6.0, 0.57,
   0.0429, 0.0302, 0.0269, 0.0346, 0.0060, 0.0042, 0.0038, 0.0048, 'Y'),
  ('CI', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 10, 25, 20, 800, 50, 6.0, 0.12,
   0.0425, 0.0252, 0.0123, 0.0336, 0.0060, 0.0035, 0.0017, 0.0047, 'N'),
  ('CN', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 5, 22, 20, 1350, 50, 6.0, 0.38,
   0.0592, 0.0304, 0.0246, 0.0368, 0.0083, 0.0043, 0.0034, 0.0052, 'N'),
  ('CP', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 9, 27, 20, 1400, 50, 6.0, 0.45,
   0.0468, 0.0316, 0.0281, 0.0480, 0.0065, 0.0044, 0.0039, 0.0067, 'Y'),
  ('CS', 0.15, 0.01, 0.50, 0.95, 4.0, 2.50, 0.60, 1.0, 0.5, 13, 30, 50, 3200, 100, 6.0, 0.65,
   0.0550, 0.0200, 0.0120, 0.0150, 0.0060, 0.0025, 0.0019, 0.0020, 'N'),
  ('FB', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 0, 27, 20, 2250, 50, 6.0, 0.60,
   0.0447, 0.0315, 0.0315, 0.0520, 0.0063, 0.0044, 0.0044, 0.0073, 'Y'),
  ('GB', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 5, 27, 20, 1000, 50, 6.0, 0.43,
   0.0379, 0.0208, 0.0208, 0.0408, 0.0053, 0.0029, 0.0029, 0.0057, 'Y'),
  ('GG', 0.15, 0.05, 0.50, 0.95, 4.0, 3.35, 0.90, 1.0, 0.5, 10, 32, 25, 6000, 20, 6.0, 0.90,
   0.0293, 0.0144, 0.0144, 0.0184, 0.0029, 0.0014, 0.0014, 0.0018, 'N'),
  ('GY', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 9, 29, 20, 1450, 50, 6.0, 0.19,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'Y'),
  ('LT', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 2, 27, 20, 1450, 50, 6.0, 0.40,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'Y'),
  ('ML', 0.15, 0.05, 0.50, 0.95, 3.0, 3.35, 0.64, 1.0, 0.5, 10, 33, 25, 1500, 20, 6.0, 0.25,
   0.0440, 0.0164, 0.0128, 0.0199, 0.0060, 0.0022, 0.0018, 0.0032, 'N'),
  ('PI', 0.15, 0.05, 0.50, 0.95, 6.0, 1.50, 0.90, 1.0, 0.5, 16, 35, 20, 5900, 50, 6.0, 0.30,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'N'),
  ('PP', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 10, 28, 20, 2400, 50, 6.0, 0.15,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'Y'),
  ('PR', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 5.5, 21, 20, 1400, 50, 6.0, 0.50,
   0.0532, 0.0301, 0.0301, 0.0518, 0.0075, 0.0042, 0.0042, 0.0073, 'N'),
  ('QU', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 1, 22, 20, 1450, 50, 6.0, 0.47,
   0.0486, 0.0308, 0.0149, 0.0216, 0.0068, 0.0043, 0.0021, 0.0030, 'N'),
  ('SC', 0.15, 0.05, 0.50, 0.95, 5.0, 3.35, 0.90, 1.0, 0.5, 10, 30, 25, 3000, 20, 6.0, 0.80,
   0.0440, 0.0164, 0.0128, 0.0128, 0.0060, 0.0022, 0.0018, 0.0018, 'N'),
  ('SF', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 3, 22, 20, 1500, 50, 6.0, 0.22,
   0.0406, 0.0192, 0.0127, 0.0224, 0.0057, 0.0027, 0.0018, 0.0031, 'N'),
  ('SR', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 2, 20, 20, 2150, 50, 6.0, 0.30,
   0.0394, 0.0289, 0.0254, 0.0518, 0.0055, 0.0040, 0.0035, 0.0073, 'N'),
  ('SU', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 5, 25.6, 20, 1900, 50, 6.0, 0.30,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'N'),
  ('SW', 0.15, 0.05, 0.50, 0.95, 5.0, 3.90, 0.70, 1.0, 0.5, 8, 34, 30, 950, 15, 6.0, 0.40,
   0.0470, 0.0177, 0.0138, 0.0140, 0.0048, 0.0018, 0.0014, 0.0016, 'N'),
  ('TF', 0.15, 0.05, 0.50, 0.95, 3.0, 3.35, 0.64, 1.0, 0.5, 10, 30, 25, 1050, 20, 6.0, 0.26,
   0.0440, 0.0164, 0.0128, 0.0199, 0.0060, 0.0022, 0.0018, 0.0032, 'N'),
  ('TM', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 7, 22, 20, 1200, 50, 6.0, 0.60,
   0.0388, 0.0285, 0.0285, 0.0518, 0.0054, 0.0040, 0.0040, 0.0073, 'N'),
  ('TN', 0.15, 0.01, 0.50, 0.95, 4.0, 2.50, 0.60, 1.0, 0.5, 10, 30, 50, 4150, 100, 6.0, 0.80,
   0.0550, 0.0200, 0.0120, 0.0150, 0.0060, 0.0025, 0.0019, 0.0020, 'N'),
  ('TR', 0.15, 0.01, 0.50, 0.95, 4.0, 2.50, 0.60, 1.0, 0.5, 10, 30, 50, 4700, 100, 6.0, 0.90,
   0.0550, 0.0200, 0.0120, 0.0150, 0.0060, 0.0025, 0.0019, 0.0020, 'N'),
  ('VB', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 8, 30, 20, 1750, 50, 6.0, 0.30,
   0.0466, 0.0308, 0.0256, 0.0424, 0.0065, 0.0043, 0.0036, 0.0059, 'Y');
