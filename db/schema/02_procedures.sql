-- Stored procedures: inputs are named i..., results o...

-- Every object here is created with "create or alter", so that the script also brings a
-- branch database of an earlier release up to date (branchdb::upgradeBranchDatabase).
create or alter exception e_wivsar 'Transaksi gagal';

set term ^ ;

-- Balance of a ledger account before itgl, as its callers read it: osalsek - ojumtra.
-- osalsek is that balance, the opening of the book year (salawl) plus the movements
-- dated before itgl, read through gl_hstrn_account (the rows before the day only, not
-- the account's whole history); ojumtra is 0. Without a date, every movement counts.
-- Always one row.
create or alter procedure pgl_salawl (inoacct varchar(30), itgl date)
returns (osalsek double precision, ojumtra double precision)
as
declare variable moved double precision;
begin
  if (itgl is null) then
    select sum(jumtra) from gl_hstrn where noacct = :inoacct into :moved;
  else
    select sum(jumtra) from gl_hstrn where noacct = :inoacct and tgltra < :itgl into :moved;
  osalsek = coalesce((select salawl from gl_chart where noacct = :inoacct), 0)
          + coalesce(moved, 0);
  ojumtra = 0;
  suspend;
end^

-- A new transaction number: office code, system date as yymmdd, 5-digit sequence.
-- The sequence comes from a generator, so concurrent callers never share a number
-- and numbers drawn later sort later.
create or alter procedure pgen_notran
returns (onotran char(15))
as
declare variable seq integer;
declare variable tgl date;
declare variable kant char(4);
begin
  select first 1 tglsek from pas_hprs into :tgl;
  select first 1 nokant from pas_kant into :kant;
  if (tgl is null or kant is null) then
    exception e_wivsar 'Kantor atau tanggal sistem belum diisi';
  seq = gen_id(gen_notran, 1);
  if (seq > 99999) then
    exception e_wivsar 'Nomor transaksi habis';
  onotran = kant
    || lpad(cast(mod(extract(year from tgl), 100) as varchar(2)), 2, '0')
    || lpad(cast(extract(month from tgl) as varchar(2)), 2, '0')
    || lpad(cast(extract(day from tgl) as varchar(2)), 2, '0')
    || lpad(cast(seq as varchar(5)), 5, '0');
  suspend;
end^

-- The member's financing in state istspyd: the line's own account when it is in that
-- state, else the member's first one in it; null when there is none.
create or alter procedure ppyd_cari (iidanggota char(10), inompyd char(12), istspyd char(1))
returns (onompyd char(12))
as
begin
  onompyd = null;
  select nompyd from pyd_mast where nompyd = :inompyd and stspyd = :istspyd into :onompyd;
  if (onompyd is null) then
    select first 1 nompyd from pyd_mast where idanggota = :iidanggota and stspyd = :istspyd
    order by nompyd into :onompyd;
end^

-- Disburses the member's financing that waits for disbursement: the running
-- balance, the installment schedule and the dates. Returns the account.
create or alter procedure ppyd_cair (iidanggota char(10), inompyd char(12), itgl date)
returns (onompyd char(12), oacpkk char(10))
as
declare variable plafon double precision;
declare variable margin double precision;
declare variable jwaktu integer;
declare variable swaktu varchar(5);
declare variable angpkk double precision;
declare variable angmgn double precision;
declare variable angmgo double precision;
declare variable k integer;
declare variable due date;
begin
  execute procedure ppyd_cari :iidanggota, :inompyd, '0' returning_values :onompyd;
  if (onompyd is null) then
    exception e_wivsar 'Anggota ' || trim(:iidanggota) || ' tidak punya pembiayaan yang menunggu pencairan';
  select a.plafon, a.margin, a.jwaktu, a.swaktu, a.angpkk, a.angmgn, a.angmgo, b.acpkk
  from pyd_mast a join pap_prpb b on b.kdprod = a.kdprod
  where a.nompyd = :onompyd
  into :plafon, :margin, :jwaktu, :swaktu, :angpkk, :angmgn, :angmgo, :oacpkk;
  k = 1;
  while (k <= jwaktu) do
  begin
    due = iif(swaktu = 'BLN', dateadd(k month to itgl), itgl + 7 * k);
    -- the last installment takes what rounding left over
    insert into pyd_tabang (nompyd, angke, tglang, angpkk, angmgn, angmgo)
    values (:onompyd, :k, :due,
            iif(:k = :jwaktu, :plafon - :angpkk * (:jwaktu - 1), :angpkk),
            iif(:k = :jwaktu, :margin - :angmgn * (:jwaktu - 1), :angmgn),
            :angmgo);
    k = k + 1;
  end
  update pyd_mast
  set stspyd = '1', tgdrop = :itgl,
      tglang = iif(swaktu = 'BLN', dateadd(1 month to :itgl), :itgl + 7),
      tgjtmp = :due
  where nompyd = :onompyd;
  insert into pyd_saldo (nompyd, salpkk, salmgn, salcnt, tgbyat, hartgk)
  values (:onompyd, :plafon, :margin, :jwaktu, :itgl, 0);
end^

-- An amount as the messages show it: rounded to two decimals, without trailing zeros.
create or alter procedure pjumlah_teks (ijumlah double precision)
returns (oteks varchar(40))
as
begin
  oteks = cast(round(coalesce(ijumlah, 0), 2) as varchar(40));
  if (position('.' in oteks) > 0 and position('e' in lower(oteks)) = 0) then
  begin
    oteks = trim(trailing '0' from oteks);
    oteks = trim(trailing '.' from oteks);
  end
  if (oteks = '-0') then oteks = '0';
end^

-- A line's withdrawal of one savings kind (itarik: the withdrawal less the line's deposit
-- of the kind) against the balance as the line leaves it (isaldo, stored credit-negative:
-- above zero is a balance below zero): one that takes the balance below zero is refused,
-- naming the transaction, the member, the kind and the balance there was.
create or alter procedure ptarik_cek (
  inotran varchar(20), iidanggota char(10), ijenis varchar(10), itarik double precision,
  isaldo double precision)
as
declare variable there double precision;
declare variable tarik_text varchar(40);
declare variable there_text varchar(40);
begin
  if (itarik > 0 and isaldo > 0.005) then
  begin
    there = itarik - isaldo;
    execute procedure pjumlah_teks :itarik returning_values :tarik_text;
    execute procedure pjumlah_teks :there returning_values :there_text;
    exception e_wivsar 'Transaksi ' || trim(:inotran) || ', anggota ' || trim(:iidanggota)
      || ': penarikan ' || :ijenis || ' ' || :tarik_text || ' melebihi saldo ' || :there_text
      || '. Ubah atau hapus transaksi itu.';
  end
end^

-- A line's payment of one part of a financing (ibayar: instalments, principal or margin)
-- against what is left of it (isisa): one beyond is refused, naming the transaction, the
-- member, the part and the financing.
create or alter procedure pbayar_cek (
  inotran varchar(20), iidanggota char(10), inompyd char(12), ijenis varchar(10),
  ibayar double precision, isisa double precision)
as
declare variable bayar_text varchar(40);
declare variable sisa_text varchar(40);
begin
  if (ibayar > isisa + 0.005) then
  begin
    execute procedure pjumlah_teks :ibayar returning_values :bayar_text;
    execute procedure pjumlah_teks :isisa returning_values :sisa_text;
    exception e_wivsar 'Transaksi ' || trim(:inotran) || ', anggota ' || trim(:iidanggota)
      || ': bayar ' || :ijenis || ' ' || :bayar_text || ' melebihi sisa ' || :sisa_text
      || ' (pembiayaan ' || trim(:inompyd) || '). Ubah atau hapus transaksi itu.';
  end
end^

-- Installments paid on the member's running financing: balances, the schedule
-- rows paid, the last payment date and the days in arrears. Returns the account
-- and its product's ledger accounts. A payment of more installments, principal or
-- margin than the financing still asks is refused (two pending meetings paying the
-- same last installments: the second one fails).
create or alter procedure ppyd_angsur (
  iidanggota char(10), inompyd char(12), inotran char(15), itgl date, itglsek date,
  iconbyr integer, ipkk double precision, imgn double precision)
returns (onompyd char(12), oacpkk char(10), oacmgn char(10))
as
declare variable first_unpaid integer;
declare variable due date;
declare variable salcnt integer;
declare variable salpkk double precision;
declare variable salmgn double precision;
begin
  execute procedure ppyd_cari :iidanggota, :inompyd, '1' returning_values :onompyd;
  if (onompyd is null) then
    exception e_wivsar 'Transaksi ' || trim(:inotran) || ', anggota ' || trim(:iidanggota)
      || ': tidak punya pembiayaan berjalan. Ubah atau hapus transaksi itu.';
  select b.acpkk, b.acmgn from pyd_mast a join pap_prpb b on b.kdprod = a.kdprod
  where a.nompyd = :onompyd into :oacpkk, :oacmgn;

  select salcnt, salpkk, salmgn from pyd_saldo where nompyd = :onompyd
  into :salcnt, :salpkk, :salmgn;
  salcnt = coalesce(salcnt, 0);
  salpkk = coalesce(salpkk, 0);
  salmgn = coalesce(salmgn, 0);
  -- (rare, so looked at closely only then)
  if (iconbyr > salcnt or ipkk > salpkk + 0.005 or imgn > salmgn + 0.005) then
  begin
    execute procedure pbayar_cek :inotran, :iidanggota, :onompyd, 'angsuran', :iconbyr, :salcnt;
    execute procedure pbayar_cek :inotran, :iidanggota, :onompyd, 'pokok', :ipkk, :salpkk;
    execute procedure pbayar_cek :inotran, :iidanggota, :onompyd, 'margin', :imgn, :salmgn;
  end

  select min(angke) from pyd_tabang where nompyd = :onompyd and flbyr = 'T' into :first_unpaid;
  if (iconbyr > 0 and first_unpaid is not null) then
  begin
    update pyd_tabang set flbyr = 'Y', tglbyr = :itgl, notran = :inotran
    where nompyd = :onompyd and angke >= :first_unpaid and angke < :first_unpaid + :iconbyr;
    first_unpaid = first_unpaid + iconbyr;
  end
  due = null;
  select tglang from pyd_tabang where nompyd = :onompyd and angke = :first_unpaid into :due;
  update pyd_saldo
  set salpkk = salpkk - :ipkk,
      salmgn = salmgn - :imgn,
      salcnt = salcnt - :iconbyr,
      tgbyat = :itgl,
      hartgk = iif(:due is null or :due >= :itglsek, 0, cast(:itglsek - :due as integer))
  where nompyd = :onompyd;

  select salcnt, salpkk from pyd_saldo where nompyd = :onompyd into :salcnt, :salpkk;
  if (salcnt = 0 and salpkk < 0.005) then
    update pyd_mast set stspyd = '2' where nompyd = :onompyd;
end^

-- Authorises a pending transaction: posts every member line to the savings
-- history and balances, the financing balances and schedule, the ledger (the field
-- officer's cash account against the kinds' accounts), then marks it authorised.
-- A transaction that is not pending raises an exception, so a batch that meets one
-- that was processed meanwhile fails as a whole. So does an authoriser who is no
-- active user of the branch, a line that would take a savings balance below zero
-- and a payment beyond what a financing still asks (ppyd_angsur): the messages name
-- the transaction, the member and the kind.
create or alter procedure otrtra_mast (inotran varchar(20), iidotor varchar(20))
as
declare variable tglbyr date;
declare variable tglsek date;
declare variable idinpt char(10);
declare variable kdtelr char(8);
declare variable cash char(10);
declare variable ketera varchar(50);
declare variable nourut integer;
declare variable idanggota char(10);
declare variable nompyd char(12);
declare variable pyd char(12);
declare variable acpkk char(10);
declare variable acmgn char(10);
declare variable debdrp double precision;
declare variable crelwk double precision;
declare variable creskr double precision;
declare variable cre4pr double precision;
declare variable crekbj double precision;
declare variable creasu double precision;
declare variable crepkk double precision;
declare variable cremgn double precision;
declare variable cremgo double precision;
declare variable crebuk double precision;
declare variable crebrc double precision;
declare variable conbyr integer;
declare variable deblwk double precision;
declare variable debskr double precision;
declare variable deb4pr double precision;
declare variable debmgo double precision;
declare variable debbrc double precision;
declare variable debmqs double precision;
declare variable acct char(10);
declare variable amount double precision;
declare variable total double precision;
declare variable line integer;
declare variable balpkk double precision;
declare variable balmgo double precision;
declare variable bal4pr double precision;
declare variable balskr double precision;
declare variable balbrc double precision;
begin
  if (not exists (select 1 from sec_user where userid = :iidotor and stuser = '1')) then
    exception e_wivsar 'Transaksi ' || trim(coalesce(:inotran, '')) || ' tidak diotorisasi: '
      || trim(coalesce(:iidotor, '')) || ' bukan pengguna aktif kantor ini.'
      || ' Masuk dengan user yang terdaftar di kantor ini.';

  -- Taking the row first makes a concurrent authorisation of the same transaction
  -- conflict instead of posting twice.
  select first 1 tglsek from pas_hprs into :tglsek;
  update tra_mast set flotor = 'Y', idotor = :iidotor, tglotor = :tglsek
  where notran = :inotran and flotor = 'T';
  if (row_count = 0) then
    exception e_wivsar 'Transaksi ' || trim(coalesce(:inotran, '')) || ' tidak menunggu otorisasi';

  select a.tglbyr, a.idinpt, a.kdtelr, 'SETORAN ' || coalesce(trim(m.namamajelis), '')
  from tra_mast a left join majelis m on m.idmajelis = a.idmajelis
  where a.notran = :inotran
  into :tglbyr, :idinpt, :kdtelr, :ketera;
  if (tglbyr is null) then tglbyr = tglsek;
  select noacct from gl_teler where kdtelr = :kdtelr into :cash;
  if (cash is null) then
    exception e_wivsar 'Kas petugas ' || trim(coalesce(:kdtelr, '')) || ' tidak dikenal';

  delete from gl_tmp;
  for select nourut, idanggota, nompyd, debdrp, crelwk, creskr, cre4pr, crekbj, creasu,
             crepkk, cremgn, cremgo, crebuk, crebrc, conbyr,
             deblwk, debskr, deb4pr, debmgo, debbrc, debmqs
      from tra_detl where notran = :inotran order by nourut
      into :nourut, :idanggota, :nompyd, :debdrp, :crelwk, :creskr, :cre4pr, :crekbj, :creasu,
           :crepkk, :cremgn, :cremgo, :crebuk, :crebrc, :conbyr,
           :deblwk, :debskr, :deb4pr, :debmgo, :debbrc, :debmqs
  do
  begin
    -- savings of the passbook kinds: S.Pkk, minggon, 4 %, voluntary
    if (crelwk <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'SET', '1', -:crelwk, :idinpt);
    if (deblwk <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'TAR', '1', :deblwk, :idinpt);
    if (cremgo <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'SET', '2', -:cremgo, :idinpt);
    if (debmgo <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'TAR', '2', :debmgo, :idinpt);
    if (cre4pr <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'SET', '3', -:cre4pr, :idinpt);
    if (deb4pr <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'TAR', '3', :deb4pr, :idinpt);
    if (creskr <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'SET', '4', -:creskr, :idinpt);
    if (debskr <> 0) then insert into anggota_htrn values (:idanggota, :tglbyr, :inotran, :nourut, 'TAR', '4', :debskr, :idinpt);
    if (crelwk <> 0 or deblwk <> 0 or cremgo <> 0 or debmgo <> 0 or cre4pr <> 0 or deb4pr <> 0
        or creskr <> 0 or debskr <> 0 or crebrc <> 0 or debbrc <> 0) then
    begin
      update anggota_saldo
      set salpkk = salpkk + :deblwk - :crelwk,
          salmgo = salmgo + :debmgo - :cremgo,
          sal4pr = sal4pr + :deb4pr - :cre4pr,
          salskr = salskr + :debskr - :creskr,
          salbrc = salbrc + :debbrc - :crebrc
      where idanggota = :idanggota
      returning sawpkk + salpkk, sawmgo + salmgo, saw4pr + sal4pr, sawskr + salskr,
                sawbrc + salbrc
      into :balpkk, :balmgo, :bal4pr, :balskr, :balbrc;
      if (row_count = 0) then
        insert into anggota_saldo (idanggota, salpkk, salmgo, sal4pr, salskr, salbrc)
        values (:idanggota, :deblwk - :crelwk, :debmgo - :cremgo, :deb4pr - :cre4pr,
                :debskr - :creskr, :debbrc - :crebrc)
        returning salpkk, salmgo, sal4pr, salskr, salbrc
        into :balpkk, :balmgo, :bal4pr, :balskr, :balbrc;
      -- A withdrawal never takes a balance below zero (stored credit-negative: a balance
      -- below zero is a sum above it). Rare, so looked at closely only then.
      if (balpkk > 0.005 or balmgo > 0.005 or bal4pr > 0.005 or balskr > 0.005
          or balbrc > 0.005) then
      begin
        execute procedure ptarik_cek :inotran, :idanggota, 'S.Pkk', :deblwk - :crelwk, :balpkk;
        execute procedure ptarik_cek :inotran, :idanggota, 'Minggon', :debmgo - :cremgo, :balmgo;
        execute procedure ptarik_cek :inotran, :idanggota, '4 %', :deb4pr - :cre4pr, :bal4pr;
        execute procedure ptarik_cek :inotran, :idanggota, 'Tab.Skr', :debskr - :creskr, :balskr;
        execute procedure ptarik_cek :inotran, :idanggota, 'Tab.BRC', :debbrc - :crebrc, :balbrc;
      end
    end
    -- paying the principal savings makes a registered member active
    if (crelwk > 0) then
      update anggota set stsanggota = '1' where idanggota = :idanggota and stsanggota = '0';

    if (debdrp > 0) then
    begin
      -- (the disbursement's own message would not name the transaction)
      execute procedure ppyd_cari :idanggota, :nompyd, '0' returning_values :pyd;
      if (pyd is null) then
        exception e_wivsar 'Transaksi ' || trim(:inotran) || ', anggota ' || trim(:idanggota)
          || ': tidak punya pembiayaan yang menunggu pencairan. Ubah atau hapus transaksi itu.';
      execute procedure ppyd_cair :idanggota, :nompyd, :tglbyr returning_values :pyd, :acpkk;
      insert into gl_tmp (noacct, jumtra) values (:acpkk, :debdrp);
    end
    if (conbyr > 0 or crepkk <> 0 or cremgn <> 0) then
    begin
      execute procedure ppyd_angsur :idanggota, :nompyd, :inotran, :tglbyr, :tglsek, :conbyr, :crepkk, :cremgn
        returning_values :pyd, :acpkk, :acmgn;
      insert into gl_tmp (noacct, jumtra) values (:acpkk, -:crepkk);
      insert into gl_tmp (noacct, jumtra) values (:acmgn, -:cremgn);
    end
  end

  -- the kinds' accounts, from the sums of all lines
  for select p.noacct,
             case p.kode
               when 'PKK' then sum(d.deblwk - d.crelwk)
               when 'MGO' then sum(d.debmgo - d.cremgo)
               when '4PR' then sum(d.deb4pr - d.cre4pr)
               when 'SKR' then sum(d.debskr - d.creskr)
               when 'BRC' then sum(d.debbrc - d.crebrc)
               when 'KBJ' then -sum(d.crekbj)
               when 'ASU' then -sum(d.creasu)
               when 'BUK' then -sum(d.crebuk)
               when 'MQS' then sum(d.debmqs)
             end
      from gl_param p cross join tra_detl d
      where d.notran = :inotran
      group by p.noacct, p.kode
      into :acct, :amount
  do
    insert into gl_tmp (noacct, jumtra) values (:acct, :amount);

  -- one ledger line per account, the cash account taking the balance
  line = 0;
  total = 0;
  for select noacct, sum(jumtra) from gl_tmp group by noacct having sum(jumtra) <> 0 order by noacct
      into :acct, :amount
  do
  begin
    line = line + 1;
    insert into gl_hstrn (notran, nourut, noacct, tgltra, tglbyr, ketera, jumtra, idinpt)
    values (:inotran, :line, :acct, :tglsek, :tglbyr, :ketera, :amount, :idinpt);
    total = total + amount;
  end
  if (total <> 0) then
    insert into gl_hstrn (notran, nourut, noacct, tgltra, tglbyr, ketera, jumtra, idinpt)
    values (:inotran, :line + 1, :cash, :tglsek, :tglbyr, :ketera, -:total, :idinpt);
  delete from gl_tmp;
end^

-- Days in arrears of every running financing as of the system date: counted from
-- the first unpaid installment that fell due before it (what a day closing does).
create or alter procedure ppyd_hartgk
as
declare variable tglsek date;
begin
  select first 1 tglsek from pas_hprs into :tglsek;
  update pyd_saldo s
  set hartgk = coalesce((select cast(:tglsek - min(t.tglang) as integer) from pyd_tabang t
                         where t.nompyd = s.nompyd and t.flbyr = 'T' and t.tglang < :tglsek), 0)
  where exists (select 1 from pyd_mast m where m.nompyd = s.nompyd and m.stspyd = '1');
end^

set term ; ^
