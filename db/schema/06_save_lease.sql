-- The hold of a save on its transaction, seen by every instance of the web service: the
-- session whose save holds the header (the SHA-256 of its secret, as the central
-- database's sesi.idsesi) and until when. The service takes it by a conditional update
-- under the row's lock, gives it back in the transaction that completes the save, and a
-- hold past its time may be taken by another session; see service/lib/save_locks.h.
-- The columns are added only when missing, so that the script also brings a branch
-- database of an earlier release up to date (branchdb::upgradeBranchDatabase).

set term ^ ;

execute block as
begin
  if (not exists (select 1 from rdb$relation_fields where rdb$relation_name = 'TRA_MAST'
                  and rdb$field_name = 'IDSESI')) then
    execute statement 'alter table tra_mast add idsesi char(64)';
  if (not exists (select 1 from rdb$relation_fields where rdb$relation_name = 'TRA_MAST'
                  and rdb$field_name = 'TAHANSAMPAI')) then
    execute statement 'alter table tra_mast add tahansampai date';
end^

set term ; ^
