-- Simple crop model parameters of the common species, keyed by the two-letter
-- DSSAT crop code. The model grows leaf area along the curve through
-- (relTT@P1, relLAI@P1) and (relTT@P2, relLAI@P2) of relative thermal time, makes
-- biomass as RUEmax x intercepted PAR and declines LAI (and RUE) after relTT@Sn.
--
-- Units: thermal times in degree-days above TbaseDev (C d), counted from sowing
-- and capped at ToptDev; TbaseDev, ToptDev in C; relTT in 0..1 of TTtoMatr;
-- relLAI 0..1 of LAImax; LAImax m2/m2; RUEmax g dry matter per MJ of
-- intercepted PAR; EmgInter C d, EmgSlope C d per cm of sowing depth; HrvIndex
-- grain share of the above-ground mass; PlntN@.., PlntP@.. critical plant
-- concentrations (g/g) at emergence, half-way (relTT 0.5) and maturity; GrnN@Mt,
-- GrnP@Mt concentrations of the harvested part (g/g); ISWSYM "Y" for species
-- that fix nitrogen (their N_Fix row is read).
--
-- Sources: the leaf-area curve points, RUE, harvest index, senescence start and
-- the N and P concentrations follow the SWAT 2009 plant growth database
-- (Neitsch et al. 2011, SWAT Theoretical Documentation, plant database
-- FRGRW1/LAIMX1, FRGRW2/LAIMX2, BIO_E, HVSTI, DLAI, BN1..BN3, BP1..BP3, CNYLD,
-- CPYLD), with SWAT's winter wheat for WH. LAImax are field maxima of
-- well-grown crops (SWAT's BLAI, raised to 5 for maize and rice). Peanut,
-- potato tubers and dry bean concentrations are typical contents of the
-- harvested organs (IPNI 2014, nutrient removal tables).
-- Cardinal temperatures of development and emergence: CERES-Maize (Tb 8 C,
-- Topt 34 C; emergence 15 + 6 C d per cm; Jones & Kiniry 1986), CERES-Wheat
-- and -Barley (Tb 0 C; emergence 40 + 10.2 C d per cm; Ritchie & Otter 1985),
-- Topt of wheat development 26 C (Porter & Gawith 1999, Eur. J. Agron.
-- 10:23-36), CERES-Sorghum and -Rice (Tb 10 C), soybean and dry bean (Tb 10
-- and 8 C), peanut (Tb 10 C), potato (Tb 5 C, Topt 22 C), cotton (Tb 12 C,
-- SWAT). TTtoMatr are those of mid-season cultivars (wheat sown in autumn about
-- 2300 C d above 0 C, spring wheat needs about 1700): set them for the cultivar
-- and site. Maize 1800 C d: a full-season southern hybrid (McCurdy 84aa,
-- Gainesville 1982, sown on day 57): with 1800 the model's fertilized plots
-- reach relTT 0.5 on days 133-136 and maturity on days 184-190, against the
-- observed anthesis on day 132 and maturity on day 185 (UFGA8201.MZA);
-- 1600, a mid-season value, matured them on days 174-180.
-- Peanut: 1800 C d above 10 C is planting to harvest maturity of the early
-- runner and bunch cultivars of the south-eastern USA (about 125 days at
-- Gainesville, FL, sown in May); later runners such as Florunner (about 140
-- days) reach it some two weeks before they are dug.
-- Potato: sprouted seed tubers start after about 50 C d and the sprouts
-- reach the surface at about 6 C d per cm of planting depth after 100 C d
-- (about 240 C d above 5 C from 15 cm, the 24 to 29 days to emergence seen
-- at Paterson, WA in 1992); late cultivars there need about 1350 C d above
-- 5 C (capped at 22 C) from planting to vine death, some 120 days.
-- Winter wheat (WH): the model has no vernalisation or winter dormancy, so
-- about a quarter of the season's thermal time above 0 C falls before winter.
-- The leaf-area curve therefore starts late: it passes (0.38, 0.06) and
-- (0.53, 0.60) of relative thermal time and LAImax 3.5, senescing from 0.70
-- (anthesis), which follows the leaf area of hard red winter wheat sown in
-- mid-October in Kansas at 180 kg N/ha (LAI 0.1 in early March, 0.5 in early
-- April, 2.5-3.6 in May, none left in mid-June; Kansas State N x irrigation
-- trial 1981-82). With SWAT's early curve the crop made LAI 1.5 and 0.6 t/ha
-- before winter, took up the nitrogen of its rooted layers and stopped for
-- slowed development in February. Sowing in mid-October to maturity in late
-- June is 2300 C d above 0 C (capped at 26 C) on that site's weather.
-- Cotton (CO): sown in early June in the Texas Rolling Plains it opens its
-- bolls by late September to early October, about 1500 C d above 12 C
-- (capped at 32 C) on the Chillicothe weather of 2011-2016; 2000 C d left it
-- unripe at the late-October harvest.
-- SnParLAI 1 gives SWAT's linear decline of LAI after relTT@Sn; SnParRUE 0.5
-- (Kelvo default) lets RUE fall more slowly than LAI during grain fill.
-- FA (fallow) grows nothing: a fallow component planted with it has no leaf
-- area, no biomass and no nutrient demand, and ends after TTtoMatr.

INSERT INTO [Simple_Crop]
  ([SpeciesID], [relTT@P1], [relLAI@P1], [relTT@P2], [relLAI@P2], [LAImax], [RUEmax],
   [relTT@Sn], [SnParLAI], [SnParRUE], [TbaseDev], [ToptDev], [TTtoGerm], [TTtoMatr],
   [EmgInter], [EmgSlope], [HrvIndex],
   [PlntN@Em], [PlntN@Hf], [PlntN@Mt], [GrnN@Mt],
   [PlntP@Em], [PlntP@Hf], [PlntP@Mt], [GrnP@Mt], [ISWSYM])
VALUES
  ('MZ', 0.15, 0.05, 0.50, 0.95, 5.0, 3.90, 0.70, 1.0, 0.5,  8, 34, 30, 1800,  15,  6.0, 0.50,
   0.0470, 0.0177, 0.0138, 0.0140, 0.0048, 0.0018, 0.0014, 0.0016, 'N'),
  ('WH', 0.38, 0.06, 0.53, 0.60, 3.5, 3.00, 0.70, 1.0, 0.5,  0, 26, 30, 2300,  40, 10.2, 0.40,
   0.0663, 0.0255, 0.0148, 0.0234, 0.0053, 0.0020, 0.0012, 0.0033, 'N'),
  ('BA', 0.15, 0.01, 0.45, 0.95, 4.0, 3.50, 0.60, 1.0, 0.5,  0, 26, 30, 1500,  40, 10.2, 0.54,
   0.0590, 0.0226, 0.0131, 0.0210, 0.0057, 0.0022, 0.0013, 0.0016, 'N'),
  ('SB', 0.15, 0.05, 0.50, 0.95, 3.0, 2.50, 0.60, 1.0, 0.5, 10, 30, 20, 1400,  50,  6.0, 0.31,
   0.0524, 0.0265, 0.0258, 0.0650, 0.0074, 0.0037, 0.0035, 0.0091, 'Y'),
  ('PN', 0.15, 0.05, 0.50, 0.95, 4.0, 2.00, 0.75, 1.0, 0.5, 10, 30, 25, 1800,  60,  8.0, 0.40,
   0.0450, 0.0250, 0.0200, 0.0350, 0.0050, 0.0025, 0.0020, 0.0030, 'Y'),
  ('RI', 0.30, 0.01, 0.70, 0.95, 5.0, 2.20, 0.80, 1.0, 0.5, 10, 33, 30, 1900,  20,  6.0, 0.50,
   0.0500, 0.0200, 0.0100, 0.0136, 0.0060, 0.0030, 0.0018, 0.0013, 'N'),
  ('SG', 0.15, 0.05, 0.50, 0.95, 3.0, 3.35, 0.64, 1.0, 0.5, 10, 34, 25, 1700,  20,  6.0, 0.45,
   0.0440, 0.0164, 0.0128, 0.0199, 0.0060, 0.0022, 0.0018, 0.0032, 'N'),
  ('PT', 0.15, 0.01, 0.50, 0.95, 4.0, 2.50, 0.60, 1.0, 0.5,  5, 22,  50, 1350, 100,  6.0, 0.95,
   0.0550, 0.0200, 0.0120, 0.0150, 0.0060, 0.0025, 0.0019, 0.0020, 'N'),
  ('CO', 0.15, 0.01, 0.50, 0.95, 4.0, 1.50, 0.95, 1.0, 0.5, 12, 32, 30, 1500,  40,  8.0, 0.40,
   0.0580, 0.0192, 0.0177, 0.0234, 0.0081, 0.0024, 0.0024, 0.0033, 'N'),
  ('BN', 0.15, 0.02, 0.50, 0.95, 3.0, 2.50, 0.70, 1.0, 0.5,  8, 28, 20, 1100,  40,  8.0, 0.45,
   0.0524, 0.0265, 0.0258, 0.0380, 0.0074, 0.0037, 0.0035, 0.0045, 'Y'),
  ('FA', 0.15, 0.05, 0.50, 0.95, 0.0, 0.00, 0.90, 1.0, 0.5,  0, 30,  1, 1000,   0,  0.0, 0.00,
   0, 0, 0, 0, 0, 0, 0, 0, 'N');
