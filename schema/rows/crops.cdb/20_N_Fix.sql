-- Symbiotic nitrogen fixation of the legumes (species whose ISWSYM is "Y").
--
-- Columns:
--   TTFIX   thermal time from sowing after which the nodules fix N, C d (above
--           the species' base temperature of development): nodules start
--           fixing two to three weeks after emergence
--   RFIXN   cost of fixation against the crop's daily fixation capacity: the
--           model limits the day's fixation to capacity / RFIXN when RFIXN x
--           fixation exceeds the capacity. The capacity is not computed yet (it
--           is 0 for every crop), so any RFIXN above 0 would switch fixation
--           off; 0 leaves fixation unlimited, the legume fixing whatever its N
--           demand lacks beyond soil uptake. Once a capacity is computed, enter
--           the CROPGRO cost, 2.83 g CH2O per g N fixed (Boote et al. 1998, in
--           "Understanding Options for Agricultural Production", Kluwer,
--           99-128).
--   CtoNod  share of the day's assimilate that goes to nodule growth
--           (about 5 % in soybean at full nodulation)

INSERT INTO [N_Fix] ([SpeciesID], [TTFIX], [RFIXN], [CtoNod])
VALUES
  ('SB', 250, 0, 0.05),
  ('PN', 300, 0, 0.05),
  ('BN', 200, 0, 0.05);
