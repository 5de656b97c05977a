-- Residue and organic fertilizer types, keyed by the DSSAT residue code (RCOD
-- of the experiment file, stored in ResCode; the run looks it up trimmed).
-- A residue application's own C, N and P contents, when given above 0, take
-- precedence over the type's.
--
-- Columns:
--   ResC, ResN, ResP    carbon, nitrogen and phosphorus, % of dry matter
--   SlowC, IntermdC     slowly decomposing and intermediate shares of the C, %
--                       (the rest is rapid)
--   SlowN               share of the N that goes with the slow fraction, %
--   VolN                share of the N left on the surface that is lost as
--                       ammonia, %
--   VolNRate            daily rate of that loss, fraction per day
--
-- Sources: generic crop residue split as CERES-N fresh organic matter (20 %
-- carbohydrate, 70 % cellulose, 10 % lignin; Godwin & Jones 1991, Agronomy
-- Monograph 31:287-321), with C and N of cereal stover (Johnson et al. 2007,
-- Soil Sci. Soc. Am. J. 71:155-162). Manure composition on a dry-matter basis
-- after ASABE D384.2 (2005, "Manure production and characteristics"); ammonia
-- loss of surface-applied manure and slurry after Bouwman et al. (2002, Global
-- Biogeochem. Cycles 16(2):1024), who give about 23 % of manure N on average.
-- Compost: stable, lignin-rich organic matter with little ammonium. Bark:
-- lignin-rich, N-poor wood residue.

INSERT INTO [Residue_Par]
  ([Code], [Name], [VolNRate], [ResC], [ResN], [ResP], [SlowC], [IntermdC], [SlowN], [VolN])
VALUES
  ('RE001', 'Crop residue',     0.00, 42.0, 0.80, 0.10, 10, 70, 10,  0),
  ('RE002', 'Green manure',     0.10, 40.0, 2.50, 0.30,  8, 52,  8,  2),
  ('RE003', 'Barnyard manure',  0.30, 35.0, 2.00, 0.60, 20, 50, 25, 15),
  ('RE004', 'Liquid manure',    0.40, 38.0, 6.00, 1.20, 12, 38, 15, 30),
  ('RE005', 'Compost',          0.05, 30.0, 1.80, 0.50, 45, 40, 50,  2),
  ('RE006', 'Bark',             0.00, 50.0, 0.30, 0.03, 40, 55, 40,  0);
