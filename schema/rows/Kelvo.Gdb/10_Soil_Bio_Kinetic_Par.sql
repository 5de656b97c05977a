-- Kinetic parameters of the soil carbon, nitrogen and phosphorus model: one row
-- per element. Rates are first-order fractions of the pool per day at optimal
-- temperature and moisture (the daily environment, clay, depth and tillage
-- factors multiply them); CO2 shares are fractions (0..1) of a decay that leave
-- the soil as CO2, the rest moving on to the next pool.
--
-- Pool structure the rates serve: fresh organic matter (rapid, intermediate,
-- slow) -> active -> slow -> resistant soil organic matter -> CO2. The model
-- derives the slow and resistant organic rates from ActOrg (x 0.015 and
-- x 0.0045) and the rapid and intermediate fresh-matter rates from SloFOMAb
-- (surface: x 18.2 and x 1.7) and SloFOMBl (soil: x 20 and x 8).
--
-- Sources and reasoning, C row:
--   ActOrg 0.015 d-1: CENTURY's active SOM turns over at 7.3 yr-1 (0.020 d-1)
--     times a texture multiplier (1 - 0.75 T, 0.55 for a loam) (Parton et al.
--     1987, Soil Sci. Soc. Am. J. 51:1173-1179). Here the clay factor (0.76 to
--     1.0) takes that role, so 0.015 d-1 gives a loam about CENTURY's effective
--     rate. Derived: slow SOM 2.25e-4 d-1 (0.08 yr-1), resistant 6.75e-5 d-1.
--     Check of the bare-fallow behaviour with these rates (one 10 cm loam layer,
--     1 % OC, soil temperature 10 +/- 10 C, moist): organic C falls to about
--     72 % of its start after 30 years, to about 46 % at a tropical 25 C;
--     long-term bare fallows lose 30 to 50 % of their SOC over several decades
--     (Barre et al. 2010, Biogeosciences 7:3839-3850). The soil model itself,
--     run for 30 years on a loam profile under a temperate synthetic climate
--     (mean air temperature 12 C; two cropped years, then bare soil), takes the
--     organic C of the profile from 85.0 to 63.1 t C/ha (-26 %), keeps the
--     carbonate C at 68.7 t C/ha and the active pool at its floor (4 % of the
--     resistant pool), and mineralizes 2.0 t N/ha, most of which leaches. Pools
--     decline slowly, neither vanishing nor growing.
--   SloFOMBl 0.0095 d-1: lignin fraction of fresh residue in CERES-N (Godwin &
--     Jones 1991, Agronomy Monograph 31:287-321; Seligman & van Keulen 1981);
--     it gives 0.19 d-1 for the rapid pool (CERES carbohydrate 0.2 d-1) and
--     0.076 d-1 for the intermediate pool (CERES cellulose 0.05 d-1).
--   SloFOMAb 0.0076 d-1: surface residue decays at about 80 % of the rate of
--     buried residue (CENTURY surface/soil structural litter 3.9/4.9 yr-1,
--     Parton et al. 1987).
--   CO2 shares after CENTURY's respiration losses: metabolic litter 0.55
--     (Rapd2CO2), structural non-lignin 0.45 (Intr2CO2), structural lignin 0.30
--     (Slow2CO2), active SOM 0.85 - 0.68 T = 0.6 for T (silt + clay) 0.35
--     (ActO2CO2), slow SOM 0.55 (SloO2CO2).
--   ActInorg 3e-5 d-1, SloInorg 2e-6 d-1, ActI2CO2 1: carbonate C dissolves to
--     CO2; with typical soil factors a 10 cm layer holding 10 % CaCO3 releases a
--     few tens of kg C/ha/yr: carbonate stays nearly constant over decades, as
--     it does in calcareous arable soils that are not acidified.
--   Mlch2Sl 0.01 d-1: transfer of surface humus into layer 1 by soil fauna
--     (bioturbation moves a few mm of soil per year; five times faster on days
--     with more than 5 mm of rain through the model's transfer factor).
--   Labile, LabInSol and ActIn2Lb are not used for carbon: 0.
-- N row:
--   Labile 0.05 d-1: first-order loss of labile N (denitrification); it acts
--     only near saturation (saturation factor) and scales with organic C. Within
--     the first-order denitrification rate constants compiled by Heinen (2006,
--     Geoderma 133:444-463).
--   LabInSol 0.8: share of the labile (mineral) N in solution: nitrate, the
--     dominant mineral N form of aerobic arable soils, is wholly dissolved;
--     ammonium is mostly held on exchange sites.
--   The other columns are not used for nitrogen: 0.
-- P row:
--   ActInorg 1e-4 d-1 with ActIn2Lb 5e-5 d-1: half of the slow release of the
--     active mineral P goes to the labile pool, half to the slow (stable) pool;
--     an order of magnitude below EPIC's active-stable exchange coefficient of
--     0.0006 d-1 (Jones et al. 1984, Soil Sci. Soc. Am. J. 48:800-805), because
--     here the flow runs one way only.
--   LabInSol 0.02: solution P is 1 to 2 % of the labile (Olsen-type) P pool.
--   SloInorg and Labile are not used for phosphorus (no flux reads them): 0.
-- Change a rate here to calibrate; the management-parameter window edits this
-- table as well.

INSERT INTO [Soil_Bio_Kinetic_Par]
  ([Element], [ActInorg], [ActOrg], [SloInorg], [SloFOMAb], [SloFOMBl],
   [ActI2CO2], [ActO2CO2], [SloO2CO2], [Rapd2CO2], [Intr2CO2], [Slow2CO2],
   [Mlch2Sl], [Labile], [LabInSol], [ActIn2Lb])
VALUES
  ('C', 0.00003, 0.015, 0.000002, 0.0076, 0.0095,
   1.0, 0.6, 0.55, 0.55, 0.45, 0.30,
   0.01, 0, 0, 0),
  ('N', 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0,
   0, 0.05, 0.8, 0),
  ('P', 0.0001, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0,
   0, 0, 0.02, 0.00005);
