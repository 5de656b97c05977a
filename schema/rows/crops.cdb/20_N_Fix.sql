-- Symbiotic nitrogen fixation of the legumes (species whose ISWSYM is "Y").
--
-- Columns:
--   TTFIX   thermal time from sowing after which the nodules fix N, C d (above
--           the species' base temperature of development): nodules start
--           fixing two to three weeks after emergence
--   RFIXN   cost of fixation, g CH2O per g N fixed: 2.83, the value of the
--           CROPGRO legume models (Boote et al. 1998, in "Understanding Options
--           for Agricultural Production", Kluwer, 99-128), from the
--           respiration cost of nitrogenase and nodule maintenance
--   CtoNod  share of the day's assimilate that goes to nodule growth
--           (about 5 % in soybean at full nodulation)

INSERT INTO [N_Fix] ([SpeciesID], [TTFIX], [RFIXN], [CtoNod])
VALUES
  ('SB', 250, 2.83, 0.05),
  ('PN', 300, 2.83, 0.05),
  ('BN', 200, 2.83, 0.05);
